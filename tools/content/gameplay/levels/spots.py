"""Building blocks for the spots a level's tasks are done at: walk-in and interact volumes with
their behaviours, gems, and a level's own on-screen buttons (a small canvas under the level's
root, so the buttons exist only while the level is played)."""

from . import MissingObject
from ..model import Call, add, call, empty, later, obj, r
from ..shapes import M, shape
from ..widgets import image, label, rt, ui

BUTTON_SIZE = 170


def click(P):
    """The HUD's click sound (the HUD is built after the levels)."""
    return Call(later(P, "HUDCanvas"), "GenericBtnClick", "UIManager")


def task_group(lh, index):
    """The group of task INDEX under the level root LH (built by the level package); a group
    that is not there fails the level's build with one line naming it."""
    for child in lh.get("children", []):
        if child["name"] == "Tasks" and 0 <= index < len(child.get("children", [])):
            return child["children"][index]
    raise MissingObject("%s/Tasks/Task%d (give every task a marker)" % (lh["name"], index))


def volume(name, pos, size, comps, tag=None, active=None, children=None, enabled=True):
    """An object at POS with a box trigger of SIZE and the components COMPS."""
    trigger = {"type": "BoxCollider", "size": list(size), "isTrigger": True}
    if not enabled:
        trigger["enabled"] = False
    return obj(name, pos, comps=[trigger] + comps, tag=tag, active=active, children=children)


def step(name, pos, size=(1.4, 1.2, 1.4), delay=0, destroy=False, free=None, tag=None, children=None):
    """A spot that finishes the current task when the character walks in (or, tagged
    "Interactable", when it presses the interact button there): a Disactive."""
    comp = {"type": "Disactive", "CheckPointUpdate": True, "Destroy": destroy, "Delay": delay}
    if free is not None:
        comp["free"] = r(free)
    return volume(name, [pos[0], 0.6, pos[1]] if len(pos) == 2 else pos, size, [comp], tag=tag, children=children)


def gem(name, pos, sparkle):
    """A floating gem the character walks through: one gem for the tally (ZoneHandler)."""
    return volume(name, [pos[0], 0.6, pos[1]], (0.9, 1.2, 0.9),
                  [{"type": "ZoneHandler", "Partcicle": r(sparkle)}],
                  children=[shape("Gem", [0, 0.1, 0], [0.22, 0.22, 0.22], M["marker"], "box", [45, 0, 45],
                                  shadows=False)])


def sparkle_template(name="GemSparkle"):
    """The hidden burst a gem leaves where it was."""
    return empty(name, active=False, children=[
        shape("Burst", [0, 0, 0], [0.5, 0.02, 0.5], M["marker_glow"], "cylinder", shadows=False)])


def level_button(name, slot, caption, calls, comps=(), color=(0.85, 0.45, 0.2, 0.92)):
    """A round button of the level's own, hidden until a spot shows it. SLOT 0 sits above the
    interact button, 1 beside it."""
    pos = [(-190, 660), (-430, 560)][slot]
    return ui(name, rt((1, 0), (1, 0), (0.5, 0.5), pos, (BUTTON_SIZE, BUTTON_SIZE)),
              [image(list(color), "circle"), {"type": "Button", "onClick": [c for c in calls if c]}] + list(comps),
              [label("Label", rt((0, 0), (1, 1), size=(0, 0)), caption, 36, "#ffffff", bold=True)], active=False)


def level_canvas(lh, *buttons):
    """The level's buttons on a canvas of their own under the level root."""
    canvas = obj("LevelButtons", layer="UI", comps=[{"type": "Canvas", "sortOrder": 6}], children=list(buttons))
    add(lh, canvas)
    return canvas


def step_button(name, slot, caption, calls, delay=0):
    """A level button whose press also finishes the current task and hides the button (a
    Disactive on the button itself), so a second press does nothing."""
    btn = level_button(name, slot, caption, calls,
                       comps=[{"type": "Disactive", "CheckPointUpdate": True, "Delay": delay}])
    for c in btn["components"]:
        if c["type"] == "Button":
            c["onClick"].append(call(btn, "OnInteract", "Disactive"))
    return btn


def reached(name, pos, size, shows=None, delay=0.0):
    """A walk-in volume (no tag: entering it is the step) whose ObjectActive shows SHOWS and
    finishes the current task. It fires on every entry, so it belongs in its task's group."""
    x, z = pos[0], pos[-1]
    y = pos[1] if len(pos) == 3 else size[1] / 2
    comp = {"type": "ObjectActive", "UpdateCheckPoint": True, "Delay": delay}
    if shows is not None:
        comp["ObjectToActive"] = r(shows)
    return volume(name, [x, y, z], size, [comp])


def sparkle(name, pos):
    """A brief burst of light where a step was done (what a walk-in shows)."""
    return empty(name, list(pos), [-90, 0, 0], active=False, comps=[
        {"type": "ParticleEmitter", "rate": 0, "burst": 36, "lifetime": 0.9, "speed": 1.5, "spread": 60,
         "size": 0.07, "gravity": 1, "color": [1, 0.9, 0.4, 1], "endColor": [1, 0.6, 0.3, 0], "additive": True,
         "loop": False}])
