"""Cat Level 17: Garage Hazard. Shut in the garage, where something is leaking: grab the toy
truck's key from the shelf without stepping into the chemical spill (it is deadly), then open
the toy-truck box in the corner with it."""

from . import Level, Props, Task
from ..model import add, call, empty, r
from ..shapes import M, box, shape
from .spots import click, level_button, level_canvas, step, task_group, volume

SPILL = (6.8, 2.2)
KEY = (1.1, 6.8)
BOX = (0.8, 1.0)  # the garage's toy-truck box, by the garage door
BOX_FRONT = (1.5, 2.0)


def key_shapes():
    return [shape("Ring", [0, 0, 0], [0.07, 0.01, 0.07], M["yellow"], "cylinder", [90, 0, 0]),
            shape("Blade", [0, 0, 0.08], [0.02, 0.01, 0.1], M["yellow"])]


def props(P, T, lh):
    # The spill of the house is scenery; in this level it is deadly (walk-in AcidZone).
    acid = volume("AcidSpill", [SPILL[0], 0.3, SPILL[1]], (1.3, 0.6, 0.9), [{"type": "AcidZone"}])
    mouth_key = empty("TruckKeyInMouth", [0, 0, 0.05], [0, 90, 0], active=False, children=key_shapes())
    add(P["CatMouth"], mouth_key)
    key = volume("TruckKey", [KEY[0], 0.6, KEY[1]], (1.4, 1.2, 1.4),
                 [{"type": "ObjectActive", "ObjectToActive": r(mouth_key), "UpdateCheckPoint": True}],
                 tag="Interactable", children=[empty("Key", [0, -0.55, 0.4], children=key_shapes())])
    # The box: a crate whose lid swings open on its animator (the "Door" part, door_swing).
    truck_box = empty("GarageTruckBox", [BOX[0], 0, BOX[1]], comps=[
        {"type": "Animator", "controller": "door_swing", "enabled": False}], children=[
        box("Crate", [0, 0.25, 0], [0.8, 0.5, 0.6], "wood_light"),
        empty("Door", [-0.4, 0.5, 0.3], children=[shape("Lid", [0.4, 0.01, -0.3], [0.8, 0.03, 0.6], M["wood_mid"])]),
        shape("Truck", [0, 0.58, 0], [0.3, 0.12, 0.16], M["yellow"])])
    open_btn = level_button("TruckBtn", 0, "OPEN", [click(P)])
    truck = volume("TruckBoxFront", [BOX_FRONT[0], 0.6, BOX_FRONT[1]], (1.4, 1.2, 1.2),
                   [{"type": "TuckBocOpen", "Tuck": r(truck_box), "interactbtn": r(open_btn)}], tag="TuckBox")
    for c in open_btn["components"]:
        if c["type"] == "Button":
            c["onClick"].append(call(truck, "AnimatorFalse", "TuckBocOpen"))
    level_canvas(lh, open_btn)
    add(task_group(lh, 0), step("CarStep", (6.2, 4.55)))
    add(task_group(lh, 1), key)
    add(task_group(lh, 2), truck)
    add(lh, acid, truck_box)
    return Props()


LEVEL = Level(
    title="Garage Hazard",
    time=180,
    start=(8.1, 4.55, -90),
    objective="Shut in the garage. Careful: something is leaking!",
    tasks=[
        Task("Sneak along the car.", marker=(6.2, 4.55)),
        Task("Grab the toy truck's key from the shelf. Keep out of the green spill!", marker=KEY),
        Task("Open the toy-truck box in the corner.", marker=BOX_FRONT),
    ],
    route="Study",
    opponent="walks",
    props=props,
)
