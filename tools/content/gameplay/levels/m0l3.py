"""Cat Mode level 3: The Cage.

This level starts at task 1: the objective shows task 0's text until the first step, which then
shows task 2's. Task 1's text is never seen; it says the same as task 0 in other words."""

from . import Level, Props, Task
from ..model import add, empty, r
from ..shapes import M, mat, shape
from .spots import task_group


def key_shapes():
    brass = mat("#e0b040")
    return [shape("Bow", [0, 0.02, -0.06], [0.08, 0.02, 0.08], brass, "cylinder"),
            shape("Shaft", [0, 0.02, 0.03], [0.02, 0.02, 0.12], brass),
            shape("Bit", [0.02, 0.02, 0.08], [0.03, 0.02, 0.02], brass)]


def props(P, T, lh):
    # A bird sits in the cage by the east fence.
    bird = empty("CagedBird", [28.5, 0.1, 31.5], [0, 200, 0], children=[
        shape("Body", [0, 0.1, 0], [0.14, 0.12, 0.2], M["yellow"]),
        shape("Head", [0, 0.2, 0.08], [0.09, 0.09, 0.09], M["yellow"]),
        shape("Beak", [0, 0.2, 0.14], [0.03, 0.03, 0.05], M["orange"], "cone", [90, 0, 0])])
    # A crate south of the cage: launched, it flies north into the cage and shakes it.
    crate = empty("GardenCrate", [27.8, 0.2, 28.9], comps=[
        {"type": "BoxCollider", "size": [0.4, 0.4, 0.4]},
        {"type": "BoxCollider", "size": [1.6, 0.8, 1.6], "isTrigger": True},
        {"type": "Rigidbody", "mass": 3, "drag": 0.05},
        {"type": "WoodenBox"}], children=[shape("Crate", [0, 0, 0], [0.4, 0.4, 0.4], M["wood_light"]),
                                          shape("Band", [0, 0, 0], [0.42, 0.06, 0.42], M["wood_dark"])])
    crate["tag"] = "Interactable"
    # The bag of bird seed is the level's pickable thing, out from the start: tearing it open
    # scatters seed for the bird (a treat, not a task).
    seed_burst = empty("SeedBurst", [0, -10, 0], [-90, 0, 0], active=False, comps=[
        {"type": "ParticleEmitter", "rate": 0, "burst": 50, "lifetime": 1.4, "speed": 1.6, "spread": 60,
         "size": 0.05, "gravity": 4, "color": [0.95, 0.85, 0.5, 1], "endColor": [0.8, 0.7, 0.4, 0], "loop": False}])
    seed = empty("SeedBag", [25.9, 0.0, 26.2], [0, -30, 0], active=False, comps=[
        {"type": "BoxCollider", "size": [0.2, 0.26, 0.14], "center": [0, 0.13, 0]},
        {"type": "BoxCollider", "size": [1.2, 0.8, 1.2], "center": [0, 0.3, 0], "isTrigger": True},
        {"type": "Pickable", "Partcicle": r(seed_burst)}], children=[
        shape("Bag", [0, 0.13, 0], [0.2, 0.26, 0.14], mat("#c9a36a")),
        shape("Label", [0, 0.15, 0.071], [0.12, 0.1, 0.005], M["red"])])
    seed["tag"] = "Interactable"
    # Shaken off the cage roof, the key lies in the grass once task 2 is current; taking it wins.
    mouth_key = empty("MouthKey", [0, -0.02, 0.1], [0, 90, 0], active=False, children=key_shapes())
    add(P["CatMouth"], mouth_key)
    key = empty("CageKey", [26.7, 0.02, 30.3], [0, 40, 0], comps=[
        {"type": "BoxCollider", "size": [0.1, 0.04, 0.2], "center": [0, 0.02, 0]},
        {"type": "BoxCollider", "size": [1.2, 0.8, 1.2], "center": [0, 0.3, 0], "isTrigger": True},
        {"type": "Rigidbody", "mass": 0.1},
        {"type": "ObjectToPick", "ObjectInCatMouth": r(mouth_key)}], children=key_shapes())
    key["tag"] = "Interactable"
    add(task_group(lh, 2), key)
    open_door = empty("CageDoorOpen", [28.5, 0.6, 30.9], active=False, children=[
        shape("Door", [0.4, 0, -0.2], [0.03, 1.1, 0.7], M["steel"], "box", [0, 60, 0])])
    lh.setdefault("components", []).append({"type": "M0L3_LevelHandler", "Cage": r(open_door)})
    add(lh, bird, crate, seed, seed_burst, open_door)
    return Props(pickable=seed)


LEVEL = Level(
    title="The Cage",
    time=150,
    start=(21.0, 23.8, 90),
    objective="Something is chirping by the east fence...",
    tasks=[
        Task("A bird is locked in the cage! Launch the crate at the cage to shake it.", marker=(27.8, 28.0)),
        Task("Shake the cage: launch the crate at it!", marker=(27.8, 28.0)),
        Task("The key fell off the cage roof. Grab it!", marker=(26.6, 29.8)),
    ],
    route="Kitchen",
    opponent="talks",
    props=props,
)
