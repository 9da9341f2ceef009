"""Cat Mode level 4: Car Keys."""

from . import Level, Task


LEVEL = Level(
    title="Car Keys",
    time=200,
    start=(11.5, 8.0, 90),
    objective="The owner wants to drive away. Not today!",
    tasks=[
        Task("Find the car keys in the study."),
        Task("Take the keys in your mouth."),
        Task("Carry them to the garage."),
        Task("Wait for the owner to look away."),
        Task("The garage is open: sneak in!"),
        Task("Drop the keys inside the car."),
        Task("Get out before you are seen!"),
    ],
    route="Study",
    opponent="walks",
)
