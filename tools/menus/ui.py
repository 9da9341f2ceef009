"""Building blocks of the menu screens: objects, rects, images, labels, buttons, icons drawn from
the engine's primitive sprites. Every helper returns a scene object (a dict) with a fresh id."""

CLIPS = ["MainMenuClip", "GamePlayClip", "GenericButtonClick", "LockButtonClick", "LevelFailedClip",
         "LevelSuccessClip", "LevelPasueClip", "LevelResumeClip", "BroomClip", "JumpClip", "FightClip",
         "BellsClip", "GlassBreakClip", "TaskDoneClip", "AcidClip", "PickClip", "DropClip", "GlassDoorOpenClip",
         "GarageDoorOpen", "WoodenDoorOpen", "WaterEnterClip", "WaterLoopClip", "CoinsClip"]

INK = "#4a2c1a"       # titles and body text
CREAM = "#fff6ea"     # cards
GREEN = "#4cb050"
ORANGE = "#f2a541"
BLUE = "#3d8fd6"
PURPLE = "#8a5cd6"
PINK = "#e8608a"
GOLD = "#f5c542"
GEM = "#3fc6d9"
GREY = "#b9ada0"


class Ids:
    def __init__(self, start=1):
        self.n = start

    def next(self):
        self.n += 1
        return self.n


ids = Ids(100)


def obj(name, components=(), children=(), active=True, layer="UI", **extra):
    o = {"id": ids.next(), "name": name, "layer": layer}
    if not active:
        o["active"] = False
    o.update(extra)
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def ref(o):
    return {"ref": o["id"]}


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill():
    return rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def image(color, sprite="rounded", raycast=False):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    return c


def text(s, size=48, color="#ffffff", align="middleCenter", bold=True, wrap=True):
    return {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "bold": bold,
            "raycastTarget": False, "wrap": wrap}


def call(target, method, arg=None, type_=None):
    c = {"target": ref(target), "method": method}
    if type_:
        c["type"] = type_
    if arg is not None:
        c["arg"] = arg
    return c


def label(name, s, anchor=(0.5, 0.5), pos=(0, 0), size=(600, 80), font=48, color=INK, align="middleCenter",
          bold=True, pivot=(0.5, 0.5)):
    return obj(name, [rect(anchor, pos, size, pivot), text(s, font, color, align, bold)])


def button(name, caption, handler, calls, anchor=(0.5, 0.5), pos=(0, 0), size=(420, 120), color=ORANGE,
           font=48, sprite="rounded", icon=None, active=True, caption_color="#ffffff", extra_children=(), shine=True):
    """A raised button: shadow, face, optional icon on the left, caption; plays the click sound."""
    kids = [obj("Shine", [rect((0, 0.5), (0, 0), (-24, -12), (0.5, 0), (1, 1)) | {"anchorMin": [0.06, 0.55],
                "anchorMax": [0.94, 0.92]}, image("#ffffff2e", sprite)])] if shine else []
    if icon:
        kids.append(icon)
    if caption:
        off = 40 if icon else 0
        kids.append(obj("Label", [rect((0, 0), (off, 0), (-off * 2 if icon else 0, 0), anchor_max=(1, 1)),
                                  text(caption, font, caption_color)]))
    kids.extend(extra_children)
    click = [call(handler, "GenericButtonClick")] + list(calls)
    b = obj(name, [rect(anchor, pos, size), image(color, sprite, True),
                   {"type": "Button", "pressedColor": [0.85, 0.8, 0.72, 1], "onClick": click}],
            kids, active=active)
    b.setdefault("children", [])
    return b


def coin_icon(pos=(0, 0), size=64, anchor=(0.5, 0.5)):
    return obj("CoinIcon", [rect(anchor, pos, (size, size)), image("#d99a1e", "circle")], [
        obj("Face", [rect((0.5, 0.5), (0, 0), (size * 0.8, size * 0.8)), image(GOLD, "circle")]),
        obj("Ring", [rect((0.5, 0.5), (0, 0), (size * 0.5, size * 0.5)), image("#fff1b0", "ring")]),
    ])


def gem_icon(pos=(0, 0), size=64, anchor=(0.5, 0.5)):
    return obj("GemIcon", [rect(anchor, pos, (size, size)), image("#1e8fa8", "circle")], [
        obj("Face", [rect((0.5, 0.5), (0, 0), (size * 0.78, size * 0.78)), image(GEM, "circle")]),
        obj("Shine", [rect((0.5, 0.5), (-size * 0.14, size * 0.14), (size * 0.26, size * 0.26)),
                      image("#e8fdff", "circle")]),
    ])


def balance_pill(name, icon, anchor, pos, pivot=(1, 1)):
    """A balance: dark pill, icon on the left, number on the right. Returns (object, its number)."""
    number = obj("Amount", [rect((0, 0), (40, 0), (-80, 0), anchor_max=(1, 1)),
                            text("0", 46, "#ffffff", "middleCenter")])
    pill = obj(name, [rect(anchor, pos, (300, 90), pivot), image("#4a2c1acc", "rounded")], [icon, number])
    return pill, number


def card(name, size, title, children, active=False, color=CREAM):
    """A side panel: dimmed backdrop that blocks taps, a card with a title band, the children."""
    band = obj("TitleBand", [rect((0.5, 1), (0, 0), (size[0], 130), (0.5, 1)), image(ORANGE, "white")],
               [obj("Title", [fill(), text(title, 64, "#ffffff")])])
    body = obj("Card", [rect((0.5, 0.5), (0, -20), size), image(color, "white")], [band] + list(children))
    return obj(name, [fill(), image("#2a1a1099", "white", True), {"type": "PanelAnimator"}], [body],
               active=active)


def background(top="#ffd49a", bottom="#f7a86b"):
    """The warm backdrop of every menu: two tones and a few soft round shapes."""
    return obj("Background", [fill(), image(top, "white")], [
        obj("Lower", [rect((0, 0), (0, 0), (0, 0), (0.5, 0), (1, 0.42)), image(bottom, "white")]),
        obj("BlobA", [rect((0, 1), (60, -60), (520, 520)), image("#ffffff22", "circle")]),
        obj("BlobB", [rect((1, 0), (-80, 80), (640, 640)), image("#ffffff1c", "circle")]),
        obj("BlobC", [rect((1, 1), (-300, -200), (220, 220)), image("#ffffff18", "circle")]),
    ])


def cat_face(name, eyes_open=True, size=360, fur="#8a8a8a", active=True, **extra):
    """A cat's face from circles: head, ears, muzzle, nose, and eyes open (with pupils) or shut."""
    s = size / 360.0

    def r(p, sz):
        return rect((0.5, 0.5), (p[0] * s, p[1] * s), (sz[0] * s, sz[1] * s))

    kids = [
        obj("EarL", [r((-105, 120), (120, 120)), image(fur, "circle")],
            [obj("Inner", [r((0, 0), (70, 70)), image("#f3a7b5", "circle")])]),
        obj("EarR", [r((105, 120), (120, 120)), image(fur, "circle")],
            [obj("Inner", [r((0, 0), (70, 70)), image("#f3a7b5", "circle")])]),
        obj("Head", [r((0, 0), (330, 300)), image(fur, "circle")]),
        obj("Muzzle", [r((0, -60), (170, 110)), image("#f6ecd8", "circle")]),
        obj("Nose", [r((0, -30), (40, 28)), image("#e57a8a", "circle")]),
    ]
    for side in (-1, 1):
        if eyes_open:
            kids.append(obj("Eye" + ("L" if side < 0 else "R"), [r((70 * side, 35), (78, 88)), image("#fdf6c8", "circle")],
                            [obj("Pupil", [r((0, -4), (30, 64)), image("#2b2b2b", "circle")]),
                             obj("Glint", [r((8, 18), (16, 16)), image("#ffffff", "circle")])]))
        else:
            kids.append(obj("Eye" + ("L" if side < 0 else "R"), [r((70 * side, 30), (82, 14)), image("#2b2b2b", "rounded")]))
    return obj(name, [rect(extra.pop("anchor", (0.5, 0.5)), extra.pop("pos", (0, 0)), (size, size))], kids,
               active=active, **extra)


def scene_base(controller_type, controller_fields):
    """The clip holder and the controller every menu scene starts with."""
    clips = {"id": 1, "name": "AudioClipsSource", "components": [
        dict({"type": "AudioClipsSource"}, **{c: c for c in CLIPS})]}
    ctrl = {"id": 2, "name": controller_type, "components": [dict({"type": controller_type}, **controller_fields)]}
    return clips, ctrl


def canvas(children, name="Canvas"):
    # Scaled by the screen's height: a wide phone (2400x1080) gets more room at the sides, not a
    # squeezed column where the rows of a screen run into each other.
    return {"id": 10, "name": name, "layer": "UI", "components": [{"type": "Canvas", "matchWidthOrHeight": 1}],
            "children": children}
