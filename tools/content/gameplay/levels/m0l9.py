"""Cat Mode level 9: Fireworks."""

from . import Level, Task


LEVEL = Level(
    title="Fireworks",
    time=180,
    start=(12.0, 23.6, 0),
    objective="Someone left fireworks in the shed.",
    tasks=[
        Task("Find the box of fireworks in the shed."),
        Task("Push it onto the lawn."),
        Task("Fireworks! Enjoy the show."),
        Task("Hide before the owner comes out."),
    ],
    route="Treadmill",
    opponent="treadmill",
)
