"""Cat Mode level 6: Pool Party."""

from . import Level, Props, Task
from ..model import add, empty, r
from ..shapes import M, mat, shape
from .spots import reached, task_group


def duck_shapes():
    duck = mat("#ffd23f")
    return [shape("Body", [0, 0.06, 0], [0.2, 0.12, 0.26], duck, "sphere"),
            shape("Head", [0, 0.16, 0.08], [0.11, 0.11, 0.11], duck, "sphere"),
            shape("Beak", [0, 0.16, 0.15], [0.06, 0.03, 0.06], M["orange"])]


def sparkle_burst():
    return empty("GemBurst", [0, -10, 0], [-90, 0, 0], active=False, comps=[
        {"type": "ParticleEmitter", "rate": 0, "burst": 30, "lifetime": 0.8, "speed": 1.8, "spread": 50,
         "size": 0.06, "gravity": 1, "color": [0.6, 0.9, 1, 1], "endColor": [0.9, 0.5, 1, 0], "additive": True,
         "loop": False}])


def gem(name, x, z, burst):
    """A gem above the water, collected by swimming through it (a walk-in: no tag)."""
    return empty(name, [x, 0.05, z], comps=[
        {"type": "BoxCollider", "size": [0.8, 0.8, 0.8], "isTrigger": True},
        {"type": "ZoneHandler", "Partcicle": r(burst)}], children=[
        shape("Gem", [0, 0.25, 0], [0.18, 0.18, 0.18], mat("#6fd6ff", emission=[0.2, 0.6, 0.9, 1]), "box", [45, 0, 45],
              shadows=False)])


def props(P, T, lh):
    burst = sparkle_burst()
    gems = [gem("Gem%d" % i, x, z, burst) for i, (x, z) in enumerate([(19.5, 26.0), (20.0, 26.5), (20.5, 27.0)])]
    # The rubber duck floats on the water once the cat is in; taking it wins. No body: it never
    # drops.
    mouth = empty("MouthDuck", [0, -0.04, 0.1], active=False, children=duck_shapes())
    add(P["CatMouth"], mouth)
    duck = empty("RubberDuck", [21.2, -0.2, 28.3], [0, 200, 0], active=False, comps=[
        {"type": "BoxCollider", "size": [1.2, 1.0, 1.2], "center": [0, 0.2, 0], "isTrigger": True},
        {"type": "ObjectToPick", "ObjectInCatMouth": r(mouth)}], children=duck_shapes())
    duck["tag"] = "Interactable"
    # By the pool step: the way out of the water is a jump; walking in shows the hint.
    hint = empty("JumpOutHint", [17.9, -0.2, 27.5], comps=[
        {"type": "BoxCollider", "size": [1.0, 0.8, 1.8], "isTrigger": True}, {"type": "JumpArea"}])
    ring = empty("PoolRing", [23.3, -0.16, 26.4], children=[
        shape("Ring", [0, 0, 0], [0.7, 0.08, 0.7], M["red"], "cylinder", shadows=False)])
    add(lh, burst, *gems)
    add(lh, duck, hint, ring)
    add(task_group(lh, 0), reached("IntoThePool", (19.0, -0.2, 25.9), (2.0, 0.6, 1.2), duck))
    return Props()


LEVEL = Level(
    title="Pool Party",
    time=160,
    start=(19.0, 23.2, 0),
    objective="It is hot today. The pool looks inviting...",
    tasks=[
        Task("Jump into the pool!", marker=(19.0, 24.4)),
        Task("A rubber duck! Swim through the gems and fetch it.", marker=(21.2, 24.4)),
    ],
    route="Hall",
    opponent="talks",
    end_cut="EndCut_M0L6",
    props=props,
)
