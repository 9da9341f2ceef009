"""Cat Mode level 0: Morning Mischief."""

from . import Level, Task


LEVEL = Level(
    title="Morning Mischief",
    time=150,
    start=(11.5, 3.2, 0),
    objective="Morning in the house. Time for some mischief!",
    tasks=[
        Task("Good morning! The owner is still yawning in the living room.", marker=(11.5, 4.5)),
        Task("Stretch your paws: the day of mischief begins.", marker=(11.5, 7.0)),
        Task("Jump up on the sofa in the living room.", marker=(19.0, 6.6)),
        Task("Knock the TV remote off the coffee table.", marker=(19.0, 5.5)),
        Task("Hide under the bed before the owner sees you!", marker=(27.5, 15.9)),
    ],
    route="Living",
    opponent="walks",
    end_cut="EndCut_M0L0",
)
