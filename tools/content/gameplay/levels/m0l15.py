"""Cat Mode level 15: Roller Skates."""

from . import Level, Task


LEVEL = Level(
    title="Roller Skates",
    time=200,
    start=(11.5, 2.0, 0),
    objective="Roller skates in the hallway: hide them!",
    tasks=[
        Task("Find the roller skates in the hallway."),
        Task("Carry the first skate to the mat."),
        Task("Carry the second skate to the mat."),
    ],
    route="Hall",
    opponent="walks",
)
