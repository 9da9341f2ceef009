"""Cat Mode level 3: The Cage."""

from . import Level, Task


LEVEL = Level(
    title="The Cage",
    time=150,
    start=(12.0, 23.6, 0),
    objective="A bird is locked in the cage. Let's help it.",
    tasks=[
        Task("Find the little key hidden in the shed."),
        Task("Carry the key to the cage and open it."),
        Task("Carry the key to the cage and open it!"),
    ],
    route="Garden",
    opponent="walks",
)
