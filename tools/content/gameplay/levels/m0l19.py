"""Cat Mode level 19: Grand Escape."""

from . import Level, Task


LEVEL = Level(
    title="Grand Escape",
    time=240,
    start=(27.5, 14.5, 180),
    objective="Today you explore the world outside!",
    tasks=[
        Task("Sneak to the hallway."),
        Task("Wait by the main door."),
        Task("Dash out through the main door!"),
    ],
    route="Hall",
    opponent="walks",
)
