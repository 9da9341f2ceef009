"""Cat Mode level 15: Roller Skates."""

from . import Level, Props, Task
from ..model import add, empty, r
from ..shapes import M, mat, shape
from .spots import task_group


def skate_shapes():
    boot = mat("#e94f7a")
    kids = []
    for side, x in (("L", -0.07), ("R", 0.07)):
        kids += [shape("Boot" + side, [x, 0.1, 0], [0.1, 0.12, 0.22], boot),
                 shape("Sole" + side, [x, 0.035, 0], [0.1, 0.02, 0.24], M["dark"]),
                 shape("WheelF" + side, [x, 0.015, 0.08], [0.03, 0.05, 0.05], M["yellow"], "cylinder", [0, 0, 90]),
                 shape("WheelB" + side, [x, 0.015, -0.08], [0.03, 0.05, 0.05], M["yellow"], "cylinder", [0, 0, 90])]
    return kids


def drop_zone(name, x, z):
    """A floor patch the skates are delivered to: its trigger, and a ring that shows where."""
    zone = empty(name, [x, 0.4, z], comps=[{"type": "BoxCollider", "size": [1.4, 0.8, 1.4], "isTrigger": True}],
                 children=[shape("Ring", [0, -0.39, 0], [1.2, 0.01, 1.2], M["marker_glow"], "cylinder", shadows=False)])
    zone["tag"] = "DropZone"
    return zone


def props(P, T, lh):
    mouth = empty("MouthSkates", [0, -0.04, 0.1], [0, 90, 0], active=False, children=skate_shapes())
    add(P["CatMouth"], mouth)
    # The skates take both behaviours: ObjectToPick to be carried (its first pick-up is task 0's
    # step and wins nothing here), RollerScates to count the two deliveries. The sparkle, their
    # first child, goes at the first delivery.
    skates = empty("RollerSkates", [11.5, 0.02, 6.0], [0, 30, 0], comps=[
        {"type": "BoxCollider", "size": [0.26, 0.14, 0.26], "center": [0, 0.07, 0]},
        {"type": "BoxCollider", "size": [1.2, 0.8, 1.2], "center": [0, 0.3, 0], "isTrigger": True},
        {"type": "Rigidbody", "mass": 0.8, "drag": 0.5},
        {"type": "ObjectToPick", "ObjectInCatMouth": r(mouth)},
        {"type": "RollerScates", "DropZoneActive": False}],
        children=[shape("Sparkle", [0, 0.02, 0], [0.6, 0.01, 0.6], M["marker_glow"], "cylinder", shadows=False)]
        + skate_shapes())
    skates["tag"] = "Interactable"
    add(lh, skates)
    # One zone per delivery, each shown only while its task is current.
    add(task_group(lh, 1), drop_zone("GarageZone", 6.8, 5.0))
    add(task_group(lh, 2), drop_zone("CornerZone", 7.8, 18.6))
    return Props()


LEVEL = Level(
    title="Roller Skates",
    time=200,
    start=(11.5, 2.0, 0),
    objective="The owner's new roller skates are in the hallway...",
    tasks=[
        Task("Grab the roller skates in the hallway.", marker=(11.5, 6.6)),
        Task("Carry them into the garage and drop them by the car.", marker=(6.8, 5.0)),
        Task("The owner is coming! Hide them in the far corner of the kitchen.", marker=(7.8, 18.6)),
    ],
    route="Bedroom",
    opponent="walks",
    start_cut="StartCut_M0L15",
    props=props,
)
