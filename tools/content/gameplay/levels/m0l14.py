"""Cat Mode level 14: Free the Hamster."""

from . import Level, Task


LEVEL = Level(
    title="Free the Hamster",
    time=170,
    start=(11.5, 8.0, 90),
    objective="The hamster wants out of its cage.",
    tasks=[
        Task("Find the hamster cage in the study."),
        Task("Knock the latch open."),
        Task("Set the hamster free!"),
    ],
    route="Study",
    opponent="walks",
)
