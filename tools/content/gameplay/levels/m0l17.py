"""Cat Mode level 17: Garage Hazard."""

from . import Level, Task


LEVEL = Level(
    title="Garage Hazard",
    time=180,
    start=(11.5, 5.0, -90),
    objective="Careful: something is leaking in the garage.",
    tasks=[
        Task("Get into the garage."),
        Task("Mind the chemical spill!"),
        Task("Open the toy-truck box."),
    ],
    route="Garage",
    opponent="talks",
)
