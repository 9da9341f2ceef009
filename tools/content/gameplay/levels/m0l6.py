"""Cat Mode level 6: Pool Party."""

from . import Level, Task


LEVEL = Level(
    title="Pool Party",
    time=160,
    start=(12.0, 23.6, 0),
    objective="It is hot today. The pool looks inviting...",
    tasks=[
        Task("Jump into the pool."),
        Task("Collect the gems in the pool."),
        Task("Jump out onto the patio."),
    ],
    route="PatioTalk",
    opponent="talks",
)
