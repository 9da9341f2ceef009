"""Cat Mode level 2: Fishy Business."""

from . import Level, Props, Task
from ..model import add, empty, r
from ..shapes import mat, shape
from .spots import reached, sparkle, task_group


def fish_shapes():
    return [shape("Body", [0, 0.05, 0], [0.12, 0.1, 0.34], mat("#8fb6c9")),
            shape("Tail", [0, 0.05, -0.2], [0.02, 0.12, 0.1], mat("#6f96a9"), "box", [45, 0, 0])]


def props(P, T, lh):
    # The fish the cat carries off, shown in its mouth once taken.
    mouth_fish = empty("MouthFish", [0, -0.02, 0.12], [0, 90, 0], active=False, children=fish_shapes())
    add(P["CatMouth"], mouth_fish)
    # On the worktop, on its own body. Its reach volume hangs over the front edge, so a cat on
    # its hind legs at the counter (or on the worktop) can take it.
    fish = empty("Fish", [2.7, 0.93, 19.45], [0, 70, 0], active=False, comps=[
        {"type": "BoxCollider", "size": [0.12, 0.1, 0.34], "center": [0, 0.05, 0]},
        {"type": "BoxCollider", "size": [1.3, 1.0, 1.3], "center": [0, -0.35, 0], "isTrigger": True},
        {"type": "Rigidbody", "mass": 0.4},
        {"type": "ObjectToPick", "ObjectInCatMouth": r(mouth_fish)}], children=fish_shapes())
    fish["tag"] = "Interactable"
    inside = sparkle("KitchenSparkle", [7.2, 0.6, 14.6])
    add(lh, fish, inside)
    add(task_group(lh, 0), reached("IntoTheKitchen", (7.2, 14.6), (1.2, 1.0, 1.6), inside))
    return Props(pickable=fish)


LEVEL = Level(
    title="Fishy Business",
    time=120,
    start=(11.3, 14.55, -90),
    objective="Something smells delicious in the kitchen...",
    tasks=[
        Task("Sneak into the kitchen.", marker=(6.8, 14.6)),
        Task("The fish is on the counter. Steal it!", marker=(2.7, 18.6)),
    ],
    route="Treadmill",
    opponent="treadmill",
    end_cut="EndCut_M0L2",
    props=props,
)
