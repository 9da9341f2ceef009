"""Maid Mode level 3: Spring Cleaning."""

from . import Level, Task


LEVEL = Level(
    title="Spring Cleaning",
    time=200,
    start=(11.5, 2.0, 0),
    objective="Dust everything before the inspection.",
    tasks=[
        Task("Fetch the duster from the garage."),
        Task("Dust the living room."),
        Task("Dust the living room, then the study."),
    ],
    route="Living",
    opponent="walks",
)
