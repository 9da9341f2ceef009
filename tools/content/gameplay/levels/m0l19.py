"""Cat Mode level 19: Grand Escape. The last level: knock the key bowl off the stool in the hallway,
open the main door and knock the parcel off the doorstep, then run down the front path past the
flower pot into the open (a "Trigger"-tagged LevelCompleteTrigger: whatever enters it ends the
level). The owner is on the phone on the patio."""

from . import Level, Props, Task, task_group
from .chores import finish_line
from .toys import knockable, launchable, ledge
from ..model import add
from ..shapes import M, shape


def props(P, T, lh):
    # Task 0: the key bowl on a low stool in the hallway, sticking out towards the stairs side.
    mat = ledge("Stool", [12.5, 0.15, 8.0], [0.3, 0.3, 0.3], [shape("Stool", [0, 0, 0], [0.3, 0.3, 0.3],
                                                                   M["wood_dark"])])
    bowl = knockable("KeyBowl", [12.5, 0.36, 8.06], [0.24, 0.1, 0.24], 0.3, [
        shape("Bowl", [0, 0, 0], [0.24, 0.1, 0.24], M["orange"], "cylinder"),
        shape("Keys", [0.02, 0.06, 0], [0.08, 0.02, 0.05], M["steel"])])
    add(task_group(lh, 0), mat, bowl)
    # Task 1: a parcel on the doorstep outside the main door.
    parcel = launchable("Parcel", [11.65, 0.16, -1.4], [0.4, 0.3, 0.3], 10, [1.4, 1.2, 1.4], [0, 0.3, 0], [
        shape("Box", [0, 0, 0], [0.4, 0.3, 0.3], M["wood_light"]),
        shape("Tape", [0, 0.151, 0], [0.41, 0.01, 0.06], M["yellow"])])
    add(task_group(lh, 1), parcel)
    # Task 2: the end of the front path, beside the flower pot on its post: out into the world.
    post = ledge("PotPost", [13.0, 0.25, -3.2], [0.4, 0.5, 0.4],
                 [shape("Post", [0, 0, 0], [0.4, 0.5, 0.4], M["stone"]),
                  shape("Pot", [0, 0.41, 0], [0.3, 0.32, 0.3], M["orange"], "cylinder"),
                  shape("Bloom", [0, 0.63, 0], [0.26, 0.16, 0.26], M["pink"], "sphere")])
    gate = finish_line("OutInTheWorld", [12.2, -3.2], [1.0, 1.0, 1.4], "LevelCompleteTrigger")
    gate["tag"] = "Trigger"
    add(task_group(lh, 2), post, gate)
    return Props()


LEVEL = Level(
    title="Grand Escape",
    time=240,
    start=(12.5, 12.0, 180),
    objective="Today you explore the world outside!",
    tasks=[
        Task("Knock the key bowl off the stool in the hallway!", marker=(12.5, 8.8)),
        Task("Open the main door and push the parcel off the doorstep!", marker=(11.65, 0.5)),
        Task("Run down the front path, past the flower pot, and out into the world!", marker=(12.2, -3.2)),
    ],
    route="PatioTalk",
    opponent="talks",
    props=props,
)
