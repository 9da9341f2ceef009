"""Maid Mode level 4: The Last Chore, the last level of the mode (its complete panel has no
next-level button). Push the wheelie bin round to the shed, sweep the shed, and go back in
through the patio door before the housekeeper's round of the garden comes by."""

from . import Level, Props, Task
from .chores import clear_up, drop_zone, finish_line, pushed
from .spots import task_group
from ..model import add
from ..shapes import M, shape


def props(P, T, lh):
    lid = shape("Lid", [0, 0.47, 0], [0.62, 0.06, 0.62], M["dark"])
    add(lh, pushed("WheelieBin", (9.2, 24.6), (0.6, 0.9, 0.6), "leaf_dark", mass=5, children=[lid]),
        drop_zone("BinCorner", (6.6, 24.6), (1.4, 1.2, 1.4)))
    sawdust = [shape("Sawdust%d" % i, [dx, -0.78, dz], [0.5, 0.02, 0.4], M["wood_light"], "cylinder", shadows=False)
               for i, (dx, dz) in enumerate([(-0.3, 0.1), (0.35, -0.2), (0.0, 0.45)])]
    add(task_group(lh, 1), clear_up("ShedFloor", (3.1, 30.6), sawdust, size=(2.4, 1.6, 1.8)))
    add(task_group(lh, 2), finish_line("BackIndoors", (11.5, 18.4), (2.0, 1.8, 1.4), "LevelTrigger"))
    return Props()


LEVEL = Level(
    title="The Last Chore",
    time=150,
    start=(12.0, 23.6, 0),
    objective="One last job before bedtime.",
    tasks=[
        Task("Push the wheelie bin round to the corner by the toy box.", marker=(6.6, 24.6)),
        Task("Sweep the sawdust off the shed floor.", marker=(3.1, 30.6)),
        Task("All done! Go back in through the patio door.", marker=(11.5, 18.4)),
    ],
    route="Garden",
    opponent="walks",
    end_cut="EndCut_M1L4",
    props=props,
)
