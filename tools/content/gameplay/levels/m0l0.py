"""Cat Mode level 0: Morning Mischief. Every door of the house is locked (the level's script) and
play begins at task 2: knock the cushion off the sofa, push the TV remote off the coffee table,
then find the ball under the bed. The owner makes breakfast in the kitchen."""

from . import Level, Props, Task, task_group
from .toys import knockable, launchable, ledge
from ..model import add
from ..shapes import M, shape


def props(P, T, lh):
    lh["components"] = [{"type": "M0L0_LevelHandler"}]
    # Task 2: the cushion on the sofa's seat; reached from the floor in front of the sofa.
    cushion = launchable("Cushion", [19.5, 0.58, 7.55], [0.5, 0.14, 0.4], 6, [1.6, 1.4, 2.6], [0, -0.3, -0.9],
                         [shape("Pad", [0, 0, 0], [0.5, 0.14, 0.4], M["cushion"])])
    add(task_group(lh, 2), cushion)
    # Task 3: the remote sticks out over the south edge of the coffee table, on a tray (so it
    # only counts once it lands on something the cat walks on).
    tray = ledge("RemoteTray", [19, 0.43, 4.46], [0.9, 0.02, 0.36],
                 [shape("Board", [0, 0, 0], [0.9, 0.02, 0.36], M["wood_dark"])])
    remote = knockable("Remote", [19, 0.46, 4.33], [0.06, 0.035, 0.2], 0.2, [
        shape("Body", [0, 0, 0], [0.06, 0.035, 0.2], M["dark"]),
        shape("Button", [0, 0.02, 0.05], [0.03, 0.01, 0.03], M["red"])])
    add(task_group(lh, 3), tray, remote)
    # Task 4: the ball under the bed, reached from the bed's west side.
    ball = launchable("Ball", [27.0, 0.13, 17.6], [0.24, 0.24, 0.24], 5, [1.8, 1.0, 1.6], [-0.7, 0.3, 0],
                      [shape("Ball", [0, 0, 0], [0.26, 0.26, 0.26], M["blue"], "sphere")])
    add(task_group(lh, 4), ball)
    return Props()


LEVEL = Level(
    title="Morning Mischief",
    time=150,
    start=(17.0, 5.0, 90),
    objective="Morning in the house. Time for some mischief!",
    tasks=[
        Task("Good morning! The owner is making breakfast in the kitchen.", marker=(17.0, 5.0)),
        Task("Every door of the house is locked today.", marker=(17.0, 5.0)),
        Task("Knock the cushion off the sofa!", marker=(19.5, 6.6)),
        Task("Push the TV remote off the coffee table!", marker=(19.0, 3.7)),
        Task("Your ball rolled under the bed: get it out!", marker=(26.2, 17.5)),
    ],
    route="Kitchen",
    opponent="walks",
    end_cut="EndCut_M0L0",
    props=props,
)
