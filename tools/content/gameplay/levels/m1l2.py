"""Maid Mode level 2: Dinner Time."""

from . import Level, Task


LEVEL = Level(
    title="Dinner Time",
    time=210,
    start=(11.5, 10.0, -90),
    objective="Guests are coming for dinner.",
    tasks=[
        Task("Lay the kitchen table.", marker=(5.0, 12.2)),
        Task("Fetch the cake from the counter.", marker=(3.5, 18.6)),
        Task("Call everyone to dinner from the hallway.", marker=(11.5, 10.5)),
    ],
    route="Treadmill",
    opponent="treadmill",
)
