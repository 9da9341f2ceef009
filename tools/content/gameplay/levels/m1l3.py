"""Maid Mode level 3: Spring Cleaning. The level starts at task 1 with the duster out on the hall
console: the objective shows task 0 (the cobwebs) until they are gone, then task 2 (the junk
box). Task 1 is never shown on its own."""

from . import Level, Props, Task
from .chores import clear_up, crate, trigger
from .spots import task_group
from ..model import add, empty, r
from ..shapes import M, shape


def props(P, T, lh):
    # The cobwebs on the living-room shelf; clearing them takes the marker with them, because
    # this level never hides task 0's group.
    webs = clear_up("Cobwebs", (23.0, 2.5), [
        shape("Web%d" % i, [0.35, 0.3 + 0.35 * i, -0.15 + 0.3 * i], [0.02, 0.3, 0.3], M["linen"], shadows=False)
        for i in range(2)], size=(1.4, 1.8, 1.8))
    first = task_group(lh, 0)
    marker = first["children"].pop()
    marker["position"] = [0, -0.9, 0]
    add(webs, marker)
    add(first, webs)
    add(task_group(lh, 2), crate("JunkBox", (27.0, 3.2), size=0.6))
    # The duster: out from the start; taking it is a flourish, not a task.
    puff = empty("DustPuff", active=False, comps=[
        {"type": "ParticleEmitter", "rate": 0, "burst": 40, "lifetime": 1.0, "speed": 1.2, "spread": 80,
         "size": 0.08, "gravity": -0.3, "color": [0.9, 0.88, 0.8, 0.9], "endColor": [0.9, 0.88, 0.8, 0],
         "loop": False}])
    duster = empty("Duster", [13.6, 0.82, 7.6], active=False, comps=[
        trigger([2.0, 1.6, 1.4]),
        {"type": "Pickable", "Partcicle": r(puff)}], children=[
        shape("Handle", [0, 0.03, 0], [0.3, 0.03, 0.03], M["wood_dark"], "cylinder", [0, 0, 90]),
        shape("Feathers", [0.2, 0.05, 0], [0.16, 0.12, 0.12], M["pink"], "sphere")])
    duster["tag"] = "Interactable"
    add(lh, puff, duster)
    return Props(pickable=duster)


LEVEL = Level(
    title="Spring Cleaning",
    time=200,
    start=(11.5, 2.0, 0),
    objective="Spring cleaning before the inspection!",
    tasks=[
        Task("Clear the cobwebs off the living-room shelf.", marker=(23.0, 2.5)),
        Task("Then on to the study.", marker=(23.0, 2.5)),
        Task("Now heave the box of junk out of the study.", marker=(27.0, 2.4)),
    ],
    route="Hall",
    opponent="walks",
    start_cut="StartCut_M1L3",
    props=props,
)
