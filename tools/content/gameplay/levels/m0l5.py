"""Cat Mode level 5: Locked Out."""

from . import Level, Task


LEVEL = Level(
    title="Locked Out",
    time=150,
    start=(11.5, 2.0, 0),
    objective="The owner locked the study. Find a way in.",
    tasks=[
        Task("Go to the study."),
        Task("The door is locked! Find another way in."),
        Task("Slip in through the bedroom."),
        Task("Knock the books off the shelf."),
    ],
    route="Hall",
    opponent="walks",
)
