"""Cat Mode level 9: Fireworks."""

from . import Level, Props, Task
from ..model import add, empty, r
from ..shapes import M, mat, shape
from .spots import reached, sparkle, step, task_group


def rocket_burst(name, pos, color):
    return empty(name, list(pos), [-90, 0, 0], active=False, comps=[
        {"type": "ParticleEmitter", "rate": 0, "burst": 80, "lifetime": 1.6, "speed": 4, "spread": 180,
         "size": 0.14, "gravity": 1.2, "color": color, "endColor": [1, 1, 1, 0], "additive": True, "loop": False}])


def fireworks():
    """Bursts over the garden, one after another, over and over while the object shows."""
    colours = [[1, 0.3, 0.3, 1], [0.4, 0.8, 1, 1], [1, 0.85, 0.3, 1], [0.7, 1, 0.4, 1], [1, 0.5, 0.9, 1]]
    bursts = [rocket_burst("Burst%d" % i, [6 + 3.5 * i, 9 + (i % 2) * 2, 31 - (i % 3)], c)
              for i, c in enumerate(colours)]
    ranges = [[[0.6 * i, 0.6 * i + 0.5]] for i in range(len(bursts))]
    show = empty("FireWorks", active=False, comps=[{"type": "Timeline", "duration": 3.2, "wrapMode": "loop", "tracks": {
        "activation": [{"target": r(b), "ranges": rg, "after": "inactive"} for b, rg in zip(bursts, ranges)]}}],
        children=bursts)
    return show


def props(P, T, lh):
    show = fireworks()
    # The box of fireworks on the shed floor, its fuse sticking out; the M0L9 script starts the
    # show once the fuse is lit.
    box = empty("FireworksBox", [3.8, 0.05, 31.6], [0, 15, 0], children=[
        shape("Box", [0, 0.15, 0], [0.6, 0.3, 0.4], mat("#3a5fa8")),
        shape("Stripe", [0, 0.16, 0.201], [0.6, 0.06, 0.005], M["yellow"])]
        + [shape("Rocket%d" % i, [-0.2 + 0.13 * i, 0.38, 0], [0.05, 0.2, 0.05], M[c], "cylinder")
           for i, c in enumerate(["red", "yellow", "blue", "pink"])])
    fuse = step("Fuse", [3.5, 0.05, 31.1], (1.2, 1.0, 1.2), tag="Interactable", children=[
        shape("Cord", [0, 0.02, 0.2], [0.02, 0.02, 0.45], M["dark"]),
        shape("Tip", [0, 0.03, 0.43], [0.04, 0.04, 0.04], M["orange"], "sphere")])
    found, lawn, safe = sparkle("FoundSparkle", [3.2, 0.6, 30.2]), sparkle("LawnSparkle", [6.0, 0.6, 26.0]), \
        sparkle("SafeSparkle", [9.2, 0.6, 22.0])
    add(lh, show, box, found, lawn, safe)
    add(task_group(lh, 0), reached("InTheShed", (3.1, 30.0), (1.4, 1.0, 1.2), found))
    add(task_group(lh, 1), fuse)
    add(task_group(lh, 2), reached("OnTheLawn", (6.0, 26.0), (2.0, 1.0, 2.0), lawn))
    add(task_group(lh, 3), reached("UnderThePatioTable", (9.2, 22.0), (1.0, 0.6, 1.6), safe, delay=2.0))
    lh.setdefault("components", []).append({"type": "M0L9_LevelHandler", "FireWorksTimeline": r(show)})
    return Props()


LEVEL = Level(
    title="Fireworks",
    time=180,
    start=(12.0, 23.6, -90),
    objective="Someone left fireworks in the shed.",
    tasks=[
        Task("Find the box of fireworks in the shed.", marker=(3.1, 30.0)),
        Task("Pull the fuse to light it!", marker=(3.5, 30.4)),
        Task("Fireworks! Watch the show from the lawn.", marker=(6.0, 26.0)),
        Task("Hide by the patio table before the owner comes out!", marker=(9.2, 22.0)),
    ],
    route="Kitchen",
    opponent="walks",
    props=props,
)
