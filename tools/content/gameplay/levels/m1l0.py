"""Maid Mode level 0: First Day. Shift the delivery crate out of the hall, make the bed, then
report to the study. The housekeeper walks the garden; the house is the maid's."""

from . import Level, Props, Task
from .chores import crate, finish_line, put_right
from .spots import task_group
from ..model import add, empty
from ..shapes import M, shape


def props(P, T, lh):
    # The crate blocks the hall; launched, it skids off up the hallway.
    add(task_group(lh, 0), crate("DeliveryCrate", (11.5, 6.9), size=0.7))
    # The bed is unmade until the maid straightens it: a fresh cover is laid on the mattress.
    cover = empty("MadeBed", [27.5, 0.62, 17.8], active=False, children=[
        shape("Cover", [0, 0, 0], [1.56, 0.04, 1.9], M["blanket"]),
        shape("Pillow", [0, 0.06, -0.65], [1.0, 0.1, 0.35], M["white"])])
    rumpled = empty("RumpledSheets", [27.5, 0.62, 17.6], children=[
        shape("Heap", [0.2, 0.02, 0.1], [1.1, 0.12, 0.9], M["linen"], "sphere")])
    add(lh, cover, rumpled)
    add(task_group(lh, 1), put_right("MakeTheBed", (27.5, 16.0), cover, size=(2.2, 1.6, 1.4)))
    add(task_group(lh, 2), finish_line("StudyDesk", (26.0, 6.5), (1.6, 1.8, 1.6), "TriggerLevelCom"))
    return Props()


LEVEL = Level(
    title="First Day",
    time=180,
    start=(11.5, 3.2, 0),
    objective="Your first day as the maid. The housekeeper is watching.",
    tasks=[
        Task("Shift the delivery crate out of the hallway.", marker=(11.5, 6.0)),
        Task("Make the bed in the bedroom.", marker=(27.5, 15.9)),
        Task("Report back in the study.", marker=(26.0, 6.5)),
    ],
    route="Garden",
    opponent="walks",
    start_cut="StartCut_M1L0",
    props=props,
)
