"""Cat Mode level 10: Window Breaker."""

from . import Level, Task


LEVEL = Level(
    title="Window Breaker",
    time=150,
    start=(12.0, 23.6, 0),
    objective="That wooden box would fly nicely...",
    tasks=[
        Task("Find the wooden box on the patio."),
        Task("Push it up to the living-room window."),
        Task("Launch it through the window!"),
    ],
    route="Garden",
    opponent="walks",
)
