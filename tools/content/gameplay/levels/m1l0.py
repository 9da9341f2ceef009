"""Maid Mode level 0: First Day."""

from . import Level, Task


LEVEL = Level(
    title="First Day",
    time=200,
    start=(11.5, 3.2, 0),
    objective="Your first day as the maid. The housekeeper is watching.",
    tasks=[
        Task("Sweep the hallway.", marker=(11.5, 8.0)),
        Task("Make the bed in the bedroom.", marker=(27.5, 15.9)),
        Task("Water the flower beds in the garden.", marker=(24.5, 22.0)),
    ],
    route="Living",
    opponent="walks",
    start_cut="StartCut_M1L0",
)
