"""Cat Mode level 16: Shoe Thief."""

from . import Level, Task


LEVEL = Level(
    title="Shoe Thief",
    time=150,
    start=(11.5, 8.0, 90),
    objective="The owner's favourite shoes are in the bedroom.",
    tasks=[
        Task("Find the owner's shoes in the bedroom."),
        Task("Push them under the bed."),
    ],
    route="Bedroom",
    opponent="walks",
)
