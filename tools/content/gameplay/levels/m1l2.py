"""Maid Mode level 2: Dinner Time. Wheel the serving trolley up to the table, slide the cake
across onto it, then take the dinner bell from the hall console (taking it wins). The
housekeeper runs on the treadmill on the patio."""

from . import Level, Props, Task
from .chores import cake, drop_zone, prize, pushed, stand
from .spots import task_group
from ..model import add
from ..shapes import M, shape


def bell_shapes():
    return [shape("Dome", [0, 0.08, 0], [0.14, 0.12, 0.14], M["yellow"], "sphere"),
            shape("Handle", [0, 0.19, 0], [0.03, 0.1, 0.03], M["wood_dark"], "cylinder")]


def props(P, T, lh):
    plates = shape("Plates", [0, 0.26, 0], [0.5, 0.05, 0.35], M["white"], "cylinder")
    add(lh, pushed("ServingTrolley", (7.7, 14.55), (0.5, 0.5, 0.45), "steel", mass=4, children=[plates]),
        drop_zone("ByTheTable", (6.7, 14.6), (1.0, 1.0, 1.0)))
    # The cake waits on a stand (not ground) at the table's end, a little over its edge so the
    # maid's nudge reaches it before the stand.
    add(lh, stand("CakeStand", (6.05, 13.5), (0.5, 0.72, 0.6)), cake("DinnerCake", (6.22, 13.5), 0.72))
    bell = prize("DinnerBell", (13.6, 8.0), 0.83, bell_shapes, P["Maid"])
    add(task_group(lh, 2), bell)
    return Props(pickable=bell)


LEVEL = Level(
    title="Dinner Time",
    time=210,
    start=(11.5, 10.0, 0),
    objective="Guests are coming for dinner.",
    tasks=[
        Task("Wheel the serving trolley up to the kitchen table.", marker=(6.7, 14.6)),
        Task("Slide the cake across onto the table.", marker=(6.9, 13.5)),
        Task("Ring for dinner: fetch the bell from the hall console.", marker=(12.9, 8.0)),
    ],
    route="Treadmill",
    opponent="treadmill",
    props=props,
)
