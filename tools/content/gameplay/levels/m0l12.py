"""Cat Mode level 12: Trap Button."""

from . import Level, Task


LEVEL = Level(
    title="Trap Button",
    time=150,
    start=(11.5, 8.0, -90),
    objective="The owner hid a big red button in the garage.",
    tasks=[
        Task("Find the red button in the garage."),
        Task("Press it!"),
    ],
    route="Garage",
    opponent="walks",
)
