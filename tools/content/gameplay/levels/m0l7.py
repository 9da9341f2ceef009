"""Cat Mode level 7: Slippery Floor."""

from . import Level, Props, Task
from ..model import add, empty, r
from ..shapes import M, mat, shape
from .spots import reached, sparkle, step, task_group


def props(P, T, lh):
    oil = mat([0.16, 0.14, 0.1, 0.85], transparent=True)
    # The oil can on the low board of the garage shelf by the kitchen wall; the cat tips it over.
    can = step("OilCan", [7.4, 0.42, 8.55], (1.0, 1.2, 1.2), tag="Interactable", children=[
        shape("Can", [0, 0.14, 0], [0.16, 0.28, 0.16], M["red"], "cylinder"),
        shape("Spout", [0.05, 0.31, 0], [0.03, 0.08, 0.03], M["steel"], "cylinder", [0, 0, -30])])
    # Oil the M0L7 script spreads over the hallway floor once the cat's oily paws are there.
    puddle = empty("OilOnTheFloor", [11.4, 0.008, 6.4], active=False, children=[
        shape("Puddle", [0, 0, 0], [1.6, 0.005, 1.1], oil, "cylinder", shadows=False),
        shape("Drip", [-0.9, 0, -0.9], [0.5, 0.005, 0.4], oil, "cylinder", shadows=False)]
        + [shape("Paw%d" % i, [-1.6 + 0.35 * i, 0, -1.6 + 0.2 * (i % 2)], [0.08, 0.005, 0.1], oil, "cylinder",
                 shadows=False) for i in range(5)])
    inside, paws, hidden = sparkle("GarageSparkle", [7.5, 0.6, 4.6]), sparkle("PawSparkle", [10.8, 0.6, 4.6]), \
        sparkle("HideSparkle", [16.4, 0.6, 8.6])
    add(lh, puddle, inside, paws, hidden)
    add(task_group(lh, 0), reached("IntoTheGarage", (7.6, 4.6), (1.2, 1.0, 1.6), inside))
    add(task_group(lh, 1), can)
    add(task_group(lh, 2), reached("OilyPaws", (10.9, 4.6), (1.4, 1.0, 1.6), paws))
    add(task_group(lh, 3), reached("BehindTheSofa", (16.4, 8.8), (1.6, 1.0, 1.4), hidden, delay=1.0))
    lh.setdefault("components", []).append({"type": "M0L7_LevelHandler", "DroppedOilOnFLoor": r(puddle)})
    return Props()


LEVEL = Level(
    title="Slippery Floor",
    time=180,
    start=(11.5, 2.0, 0),
    objective="The owner just polished the floor. Let's make it shine even more.",
    tasks=[
        Task("Sneak into the garage.", marker=(7.6, 4.6)),
        Task("Tip over the oil can on the shelf by the kitchen wall.", marker=(7.4, 7.6)),
        Task("Walk your oily paws into the hallway.", marker=(10.9, 4.6)),
        Task("Oil on the floor! Hide by the sofa before the owner slips.", marker=(16.4, 8.8)),
    ],
    route="Study",
    opponent="walks",
    props=props,
)
