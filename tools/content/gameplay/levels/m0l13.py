"""Cat Mode level 13: Mask Party."""

from . import Level, Task


LEVEL = Level(
    title="Mask Party",
    time=140,
    start=(11.5, 8.0, 90),
    objective="A party mask is lying in the bedroom.",
    tasks=[
        Task("Find the party mask in the bedroom."),
        Task("Put it on!"),
    ],
    route="Bedroom",
    opponent="walks",
)
