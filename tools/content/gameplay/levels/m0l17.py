"""Cat Level 17: Garage Hazard. Something is leaking in the garage: grab the toy truck's key
from the shelf without stepping into the chemical spill (it is deadly), then carry it out to
the garden and open the toy-truck box."""

from . import Level, Props, Task
from ..model import add, call, empty, r
from ..shapes import M, shape
from .spots import click, level_button, level_canvas, step, task_group, volume

SPILL = (6.8, 2.2)
KEY = (7.3, 7.4)
BOX_FRONT = (7.7, 20.8)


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
    open_btn = level_button("TruckBtn", 0, "OPEN", [click(P)])
    truck = volume("TruckBoxFront", [BOX_FRONT[0], 0.6, BOX_FRONT[1]], (1.4, 1.2, 1.2),
                   [{"type": "TuckBocOpen", "Tuck": r(P["ToyTruckBox"]), "interactbtn": r(open_btn)}], tag="TuckBox")
    for c in open_btn["components"]:
        if c["type"] == "Button":
            c["onClick"].append(call(truck, "AnimatorFalse", "TuckBocOpen"))
    level_canvas(lh, open_btn)
    add(task_group(lh, 0), step("GarageStep", (7.9, 4.55)))
    add(task_group(lh, 1), key)
    add(task_group(lh, 2), truck)
    add(lh, acid)
    return Props()


LEVEL = Level(
    title="Garage Hazard",
    time=180,
    start=(11.5, 4.55, -90),
    objective="Careful: something is leaking in the garage.",
    tasks=[
        Task("Get into the garage.", marker=(7.9, 4.55)),
        Task("Grab the toy truck's key from the shelf. Keep out of the green spill!", marker=KEY),
        Task("Out to the garden: open the toy-truck box.", marker=BOX_FRONT),
    ],
    route="Study",
    opponent="walks",
    props=props,
)
