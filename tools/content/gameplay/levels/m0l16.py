"""Cat Mode level 16: Shoe Thief."""

from . import Level, Props, Task
from ..model import add, empty
from ..shapes import mat, shape


def props(P, T, lh):
    leather = mat("#3b2a20")
    # The owner's good shoes, kicked off at the foot of the bed: a loose body the cat pushes.
    shoes = empty("GoodShoes", [27.5, 0.01, 15.4], [0, 5, 0], comps=[
        {"type": "BoxCollider", "size": [0.34, 0.1, 0.3], "center": [0, 0.05, 0]},
        {"type": "Rigidbody", "mass": 0.6, "drag": 1.5}], children=[
        shape("ShoeL", [-0.09, 0.045, 0], [0.12, 0.09, 0.28], leather),
        shape("ShoeR", [0.09, 0.045, 0.02], [0.12, 0.09, 0.28], leather)])
    shoes["tag"] = "Shoes"
    # Under the bed, where nobody looks: shoes that reach it end the level.
    hideout = empty("UnderTheBed", [27.5, 0.15, 17.7], comps=[
        {"type": "BoxCollider", "size": [1.5, 0.3, 2.0], "isTrigger": True},
        {"type": "ShoseLevelComplete"}])
    add(lh, shoes, hideout)
    return Props()


LEVEL = Level(
    title="Shoe Thief",
    time=110,
    start=(22.05, 8.6, 0),
    objective="The owner's good shoes are lying in the bedroom.",
    tasks=[
        Task("Push the owner's shoes under the bed!", marker=(27.5, 14.4)),
    ],
    route="Kitchen",
    opponent="walks",
    props=props,
)
