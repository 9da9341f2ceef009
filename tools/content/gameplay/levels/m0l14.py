"""Cat Level 14: Free the Hamster. Through the living room to the study, where the hamster sits
in its cage; knock the cage door open and the hamster runs free."""

from . import Level, Props, Task
from ..model import add, empty
from ..shapes import M, mat, shape
from .spots import gem, sparkle_template, step, task_group

CAGE = (27.2, 3.6)
FUR = mat("#d9a066")


def hamster(name, pos, yaw=0, active=None):
    return empty(name, pos, [0, yaw, 0], active=active, children=[
        shape("Body", [0, 0.06, 0], [0.14, 0.11, 0.18], FUR, "sphere"),
        shape("Ear", [0, 0.12, 0.06], [0.08, 0.03, 0.02], M["pink"])])


def props(P, T, lh):
    sparkle = sparkle_template()
    cage = empty("HamsterCage", [CAGE[0], 0, CAGE[1]], children=[
        shape("Floor", [0, 0.02, 0], [0.7, 0.04, 0.5], M["blue"]),
        shape("Roof", [0, 0.45, 0], [0.7, 0.03, 0.5], M["steel"]),
        shape("Back", [0.34, 0.23, 0], [0.02, 0.42, 0.5], M["glass"]),
        hamster("Hamster", [0.05, 0.04, 0])])
    free = hamster("HamsterFree", [25.6, 0, 2.4], 200, active=False)
    # The cage door faces the room; pressing the paw button knocks it open (Disactive: in this
    # level it sets `free`), and the level ends two seconds later.
    door = step("CageDoor", [CAGE[0] - 0.36, 0.6, CAGE[1]], size=(1.6, 1.2, 1.6), delay=2, free=free,
                tag="Interactable", children=[
                    shape("Bars", [0.0, -0.37, 0], [0.02, 0.42, 0.5], M["steel"])])
    add(task_group(lh, 0), step("StudyStep", (25.3, 6.55)))
    add(task_group(lh, 1), door)
    add(lh, sparkle, cage, free, gem("LivingGem", (20.5, 6.55), sparkle))
    return Props()


LEVEL = Level(
    title="Free the Hamster",
    time=170,
    start=(11.5, 4.55, 90),
    objective="The hamster wants out of its cage.",
    tasks=[
        Task("Find the hamster cage in the study.", marker=(25.3, 6.55)),
        Task("Knock the cage door open!", marker=(CAGE[0] - 0.8, CAGE[1])),
    ],
    route="Phone",
    opponent="talks",
    props=props,
)
