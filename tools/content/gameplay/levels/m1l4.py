"""Maid Mode level 4: The Last Chore."""

from . import Level, Task


LEVEL = Level(
    title="The Last Chore",
    time=220,
    start=(12.0, 23.6, 0),
    objective="One last job before bedtime.",
    tasks=[
        Task("Take out the rubbish."),
        Task("Lock the shed."),
        Task("Say good night to the cat."),
    ],
    route="Garden",
    opponent="walks",
)
