"""Cat Mode level 16: Shoe Thief."""

from . import Level, Props, Task
from ..model import add, empty
from ..shapes import mat, shape


def props(P, T, lh):
    leather = mat("#3b2a20")
    # The owner's riding boots, kicked off near the foot of the bed: a loose body the cat pushes
    # (too tall for the cat to climb over).
    shoes = empty("GoodBoots", [27.5, 0.01, 15.4], [0, 5, 0], comps=[
        {"type": "BoxCollider", "size": [0.34, 0.46, 0.3], "center": [0, 0.23, 0]},
        {"type": "Rigidbody", "mass": 0.6, "drag": 1.5}], children=[
        shape("Foot%s" % side, [x, 0.045, 0.03], [0.12, 0.09, 0.26], leather) for side, x in (("L", -0.09), ("R", 0.09))]
        + [shape("Shaft%s" % side, [x, 0.27, -0.04], [0.12, 0.38, 0.13], leather) for side, x in (("L", -0.09), ("R", 0.09))])
    shoes["tag"] = "Shoes"
    # Under the bed, where nobody looks: boots pushed against its foot reach the volume and end
    # the level.
    hideout = empty("UnderTheBed", [27.5, 0.2, 17.5], comps=[
        {"type": "BoxCollider", "size": [1.5, 0.4, 2.4], "isTrigger": True},
        {"type": "ShoseLevelComplete"}])
    add(lh, shoes, hideout)
    return Props()


LEVEL = Level(
    title="Shoe Thief",
    time=110,
    start=(22.05, 8.6, 0),
    objective="The owner's good boots are lying in the bedroom.",
    tasks=[
        Task("Push the owner's boots under the bed!", marker=(27.5, 14.4)),
    ],
    route="Kitchen",
    opponent="walks",
    props=props,
)
