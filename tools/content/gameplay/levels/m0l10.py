"""Cat Mode level 10: Window Breaker."""

from . import Level, Props, Task
from ..model import add, empty, r
from ..shapes import M, shape


def broken_window():
    """Six panes of glass that fall on bodies of their own, laid out like the intact window."""
    panes = []
    for row in range(2):
        for col in range(3):
            pane = shape("Pane%d" % (row * 3 + col), [(col - 1) * 0.66, (row - 0.5) * 0.54, 0],
                         [0.62, 0.5, 0.03], M["glass"], "box", [0, 0, (col - 1) * 7 + row * 4])
            pane["components"] += [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0.4, "drag": 0.2}]
            panes.append(pane)
    return empty("BrokenWindow", [0, -10, 0], active=False, children=panes)


def props(P, T, lh):
    shards = broken_window()
    # Outside the living-room window, launched north at it (the launch pushes along +z).
    box = empty("WoodenBox", [19, 0.2, -2.5], comps=[
        {"type": "BoxCollider", "size": [0.4, 0.4, 0.4]},
        {"type": "BoxCollider", "size": [1.6, 0.8, 1.6], "isTrigger": True},
        {"type": "Rigidbody", "mass": 1, "drag": 0.05},
        {"type": "WoodenBox", "brokenWindow": r(shards), "brokenWindowpos": r(P["WindowGlass"])}],
        children=[shape("Crate", [0, 0, 0], [0.4, 0.4, 0.4], M["wood_mid"]),
                  shape("Band", [0, 0, 0], [0.42, 0.06, 0.42], M["wood_dark"])])
    box["tag"] = "Interactable"
    add(lh, shards, box)
    return Props()


LEVEL = Level(
    title="Window Breaker",
    time=150,
    start=(19.0, -4.6, 0),
    objective="That wooden box would fly nicely...",
    tasks=[
        Task("Get behind the wooden box and launch it through the window!", marker=(19.0, -3.4)),
    ],
    route="Garden",
    opponent="walks",
    props=props,
)
