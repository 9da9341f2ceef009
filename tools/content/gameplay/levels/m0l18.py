"""Cat Mode level 18: Vase Smash."""

from . import Level, Task


LEVEL = Level(
    title="Vase Smash",
    time=120,
    start=(17.0, 4.6, 90),
    objective="That vase on the shelf has to go.",
    tasks=[
        Task("Jump onto the living-room shelf."),
        Task("Push the vase off!"),
    ],
    route="Living",
    opponent="walks",
)
