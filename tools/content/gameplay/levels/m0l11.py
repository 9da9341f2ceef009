"""Cat Mode level 11: Birthday Cake."""

from . import Level, Task


LEVEL = Level(
    title="Birthday Cake",
    time=120,
    start=(11.3, 14.55, -90),
    objective="There is a birthday cake on the kitchen table.",
    tasks=[
        Task("Jump up onto a kitchen chair."),
        Task("Climb onto the table."),
        Task("Push the cake off the table!"),
    ],
    route="Kitchen",
    opponent="walks",
)
