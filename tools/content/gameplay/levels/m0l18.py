"""Cat Mode level 18: Vase Smash."""

from . import Level, Props, Task
from ..model import add, empty, r
from ..shapes import M, shape


def vase_shapes():
    return [shape("Body", [0, 0.14, 0], [0.2, 0.28, 0.2], M["orange"]),
            shape("Neck", [0, 0.3, 0], [0.09, 0.08, 0.09], M["orange"], "cylinder"),
            shape("Flower", [0, 0.42, 0], [0.14, 0.14, 0.14], M["yellow"])]


def shards():
    """The shattered vase: a handful of pieces on bodies of their own, flying apart."""
    pieces = []
    for i, (x, y, z, s) in enumerate([(-0.06, 0.05, 0.02, 0.09), (0.05, 0.04, -0.04, 0.08), (0.0, 0.1, 0.06, 0.07),
                                      (0.07, 0.12, 0.05, 0.06), (-0.05, 0.15, -0.05, 0.07), (0.0, 0.2, 0.0, 0.05)]):
        p = shape("Shard%d" % i, [x, y, z], [s, s * 0.6, s], M["orange"], "box", [i * 25, i * 40, i * 15])
        p["components"] += [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0.05, "drag": 0.3}]
        pieces.append(p)
    return empty("ShatteredVase", [0, -10, 0], active=False, children=pieces)


def props(P, T, lh):
    broken = shards()
    # Grandma's vase on the coffee table; wherever it meets the living-room floor it breaks. The
    # floor's drop zone is a solid skin on it (a walk over it offers no drop button) that the cat
    # stands on as ground.
    vase = empty("GrandmasVase", [19.4, 0.42, 4.6], comps=[
        {"type": "BoxCollider", "size": [0.2, 0.36, 0.2], "center": [0, 0.18, 0]},
        {"type": "Rigidbody", "mass": 2, "drag": 0.1},
        {"type": "Breakables", "BreakMeshPrefab": r(broken), "UpdateCheckPoint": True}], children=vase_shapes())
    rug = empty("BreakZone", [19.0, 0.005, 5.0], comps=[{"type": "BoxCollider", "size": [9.85, 0.01, 9.85]}],
                layer="Ground")
    rug["tag"] = "DropZone"
    add(lh, broken, vase, rug)
    return Props()


LEVEL = Level(
    title="Vase Smash",
    time=120,
    start=(15.2, 4.6, 90),
    objective="Grandma's vase is on the coffee table. It has to go.",
    tasks=[
        Task("Jump onto the coffee table and push the vase off!", marker=(18.0, 4.6)),
    ],
    route="Study",
    opponent="walks",
    end_cut="EndCut_M0L18",
    props=props,
)
