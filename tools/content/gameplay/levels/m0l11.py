"""Cat Mode level 11: Birthday Cake."""

from . import Level, Props, Task
from ..model import add, empty, use
from ..shapes import M, mat, shape


def cake_shapes():
    """Three tiers of birthday cake with a candle on top."""
    sponge, icing = mat("#f3d9a4"), M["pink"]
    kids = [shape("Plate", [0, 0.005, 0], [0.42, 0.01, 0.42], M["white"], "cylinder")]
    for i, (y, d) in enumerate([(0.08, 0.34), (0.22, 0.26), (0.35, 0.18)]):
        kids += [shape("Tier%d" % i, [0, y, 0], [d, 0.13, d], sponge, "cylinder"),
                 shape("Icing%d" % i, [0, y + 0.07, 0], [d + 0.01, 0.02, d + 0.01], icing, "cylinder")]
    kids += [shape("Candle", [0, 0.47, 0], [0.03, 0.08, 0.03], M["yellow"], "cylinder"),
             shape("Flame", [0, 0.53, 0], [0.03, 0.05, 0.03], mat("#ffb347", emission=[1, 0.6, 0.2, 1]), "sphere",
                   shadows=False)]
    return kids


def props(P, T, lh):
    # A party on the patio: a garden chair to climb on beside the patio table, the cake on a
    # cake stand at the far end. The stand is no "Ground", so the cake counts only once it has
    # left the table and lands on the patio (or on the chair).
    chair = use(T["chair"], "PartyChair", [10.0, 0, 20.7], [0, 0, 0])
    stand = empty("CakeStand", [10.0, 0.76, 22.45], comps=[{"type": "BoxCollider", "size": [0.36, 0.06, 0.36]}],
                  children=[shape("Foot", [0, 0, 0], [0.36, 0.06, 0.36], M["white"], "cylinder")])
    cake = empty("BirthdayCake", [10.0, 0.8, 22.45], comps=[
        {"type": "BoxCollider", "size": [0.34, 0.5, 0.34], "center": [0, 0.25, 0]},
        {"type": "Rigidbody", "mass": 1.5, "drag": 0.1},
        {"type": "Cake"}], children=cake_shapes())
    cake["tag"] = "Cake"
    garland = empty("Garland", [10.0, 1.9, 22.2], children=[
        shape("Flag%d" % i, [0, -0.08 * (i % 2), -0.7 + i * 0.2], [0.02, 0.16, 0.14], M[c], "box")
        for i, c in enumerate(["red", "yellow", "blue", "pink", "orange", "red", "yellow", "blue"])])
    add(lh, chair, stand, cake, garland)
    return Props()


LEVEL = Level(
    title="Birthday Cake",
    time=100,
    start=(8.6, 20.7, 90),
    objective="A birthday party on the patio... and nobody invited you.",
    tasks=[
        Task("Climb the garden chair onto the patio table and push the cake off!", marker=(9.0, 21.0)),
    ],
    route="Kitchen",
    opponent="walks",
    props=props,
)
