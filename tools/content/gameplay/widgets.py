"""UI widgets (reference pixels 1920 x 1080): rect transforms, images, texts, labels and the
button template."""

from .model import obj, use, vec


def rt(amin, amax, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": vec(amin), "anchorMax": vec(amax), "pivot": vec(pivot),
            "anchoredPosition": vec(pos), "sizeDelta": vec(size)}


def fill_rt():
    return rt((0, 0), (1, 1), size=(0, 0))


def ui(name, rect, comps=None, children=None, active=None):
    return obj(name, comps=[rect] + (comps or []), children=children, layer="UI", active=active)


def image(color, sprite=None, raycast=True, fill=None, amount=None):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    if fill:
        c["fillMethod"] = fill
    if amount is not None:
        c["fillAmount"] = amount
    return c


def text(t, size=40, color="#3a2a1e", align="middleCenter", bold=False):
    c = {"type": "Text", "text": t, "fontSize": size, "alignment": align, "color": color,
         "raycastTarget": False}
    if bold:
        c["bold"] = True
    return c


def label(name, rect, t, size=40, color="#3a2a1e", align="middleCenter", bold=False, active=None):
    return ui(name, rect, [text(t, size, color, align, bold)], active=active)


_BUTTON = {}  # the button template's content path, once defined


def ui_templates(T):
    root = obj("Button", layer="UI", comps=[
        rt((0.5, 0.5), (0.5, 0.5), size=(420, 120)),
        image("#f2a541", "rounded"),
        {"type": "Button", "pressedColor": [0.85, 0.78, 0.7, 1]}],
        children=[obj("Label", layer="UI", comps=[fill_rt(), text("Button", 48, "#ffffff", bold=True)])])
    _BUTTON["path"] = T.define("ui/button", root)


def button(name, rect, caption, calls, color="#f2a541", size=48, active=None, text_color="#ffffff"):
    """A copy of the button template; CALLS run on click (None entries are skipped)."""
    calls = [c for c in calls if c is not None]
    comps = [rect, {"type": "Image", "color": color}]
    if calls:
        comps.append({"type": "Button", "onClick": calls})
    return use(_BUTTON["path"], name, comps=comps, active=active, layer="UI",
               overrides={"Label": {"components": [{"type": "Text", "text": caption, "fontSize": size,
                                                     "color": text_color}]}})
