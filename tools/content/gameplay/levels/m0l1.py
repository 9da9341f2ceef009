"""Cat Mode level 1: Garden Friends."""

from . import Level, Props, Task
from ..characters import SKIN_PATHS, fur
from ..model import add, empty, r, use
from .spots import reached, sparkle, task_group


def props(P, T, lh):
    # Out in the garden from the start, so the start cut-scene's pause shows them.
    friends = empty("FriendCats")
    cats = []
    for i, (nm, skin, x, z, yaw) in enumerate([("Milo", "cat_ginger", 8.6, 25.2, 150), ("Luna", "cat_grey", 10.0, 25.8, -150)]):
        cats.append(use(T["cat"], nm, [x, 0, z], [0, yaw, 0], layer="Default", tag="Untagged",
                        overrides={p: {"components": [{"type": "MeshRenderer", "material": fur(skin)}]}
                                   for p in SKIN_PATHS}))
    add(friends, *cats)
    add(lh, friends)
    P["FriendCats"] = friends
    # Hello by the friends, a look into the shed (the friends turn to watch you from there), and
    # the race's finish south of the pool.
    hello, shed, finish = sparkle("HelloSparkle", [9.3, 0.6, 25.2]), sparkle("ShedSparkle", [3.1, 0.6, 28.6]), \
        sparkle("FinishSparkle", [21.0, 0.6, 23.9])
    add(lh, hello, shed, finish)
    add(task_group(lh, 0), reached("SayHello", (9.3, 24.0), (1.6, 1.0, 1.4), hello))
    add(task_group(lh, 1), reached("ShedDoorway", (3.1, 28.4), (1.2, 1.0, 1.0), shed))
    add(task_group(lh, 2), reached("RaceFinish", (21.0, 23.9), (2.0, 1.0, 1.6), finish, delay=1.0))
    lh.setdefault("components", []).append(
        {"type": "M0L1_LevelHandler", "freind1": r(cats[0]), "freind2": r(cats[1])})
    return Props(shown=[friends])


LEVEL = Level(
    title="Garden Friends",
    time=180,
    start=(12.0, 23.6, 0),
    objective="Your friends are waiting in the garden.",
    tasks=[
        Task("Go out into the garden and say hello to your friends.", marker=(9.2, 24.6)),
        Task("Show your friends the shed.", marker=(3.1, 28.0)),
        Task("They are watching! Race them to the pool!", marker=(21.0, 23.9)),
    ],
    route="Phone",
    opponent="talks",
    start_cut="StartCut_M0L1",
    props=props,
)
