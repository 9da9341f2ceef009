"""Cat Mode level 7: Slippery Floor."""

from . import Level, Task


LEVEL = Level(
    title="Slippery Floor",
    time=180,
    start=(11.5, 2.0, 0),
    objective="The owner just polished the floor.",
    tasks=[
        Task("Go to the garage."),
        Task("Push the oil can off the shelf."),
        Task("Roll it into the hallway."),
        Task("Oil on the floor! Watch the owner slip."),
        Task("Run to your hiding place."),
    ],
    route="Hall",
    opponent="walks",
)
