"""Cat Mode level 1: Garden Friends."""

from . import Level, Props, Task
from ..characters import SKIN_PATHS, fur
from ..model import add, empty, use


def props(P, T, lh):
    friends = empty("FriendCats", active=False)
    for i, (nm, skin, x, z, yaw) in enumerate([("Milo", "cat_ginger", 8.6, 25.2, 150), ("Luna", "cat_grey", 10.0, 25.8, -150)]):
        add(friends, use(T["cat"], nm, [x, 0, z], [0, yaw, 0], layer="Default", tag="Untagged",
                         overrides={p: {"components": [{"type": "MeshRenderer", "material": fur(skin)}]}
                                    for p in SKIN_PATHS}))
    add(lh, friends)
    P["FriendCats"] = friends
    return Props(shown=[friends])


LEVEL = Level(
    title="Garden Friends",
    time=180,
    start=(12.0, 23.6, 0),
    objective="Your friends are waiting in the garden.",
    tasks=[
        Task("Go out into the garden and say hello to your friends.", marker=(9.2, 24.6)),
        Task("Follow your friends to the shed.", marker=(3.1, 28.0)),
        Task("Race them back round the pool!", marker=(21.0, 23.9)),
    ],
    route="Phone",
    opponent="talks",
    start_cut="StartCut_M0L1",
    props=props,
)
