"""Cat Mode level 4: Car Keys. The cat holds the owner's car keys in its mouth from the start and
the garage door is locked (the level's script) until task 4 begins. Kick the travel bag, knock
the cap off its stool, kick the toolbox, knock the garage remote off its stool; then the garage
door unlocks: open it from inside and kick the football on the driveway. The keys stay in the
garage (the script takes them from the mouth, and the drop button with them)."""

from . import Level, Props, Task, task_group
from .toys import knockable, launchable, ledge
from ..model import add, empty, r
from ..shapes import M, shape


def on_stool(name, at, kids):
    """A low stool at AT (x, z) with a knockable thing on it, sticking out to the north."""
    x, z = at
    stool = ledge(name + "Stool", [x, 0.15, z], [0.3, 0.3, 0.3], [shape("Stool", [0, 0, 0], [0.3, 0.3, 0.3],
                                                                         M["wood_dark"])])
    thing = knockable(name, [x, 0.36, z + 0.06], [0.24, 0.1, 0.24], 0.3, kids)
    return stool, thing


def props(P, T, lh):
    keys = empty("KeyyInCatMouth", [0, -0.02, 0.1], active=False, children=[
        shape("Ring", [0, 0, 0], [0.05, 0.01, 0.05], M["steel"], "cylinder", [90, 0, 0]),
        shape("Key", [0, -0.04, 0], [0.02, 0.07, 0.01], M["yellow"])])
    add(P["CatMouth"], keys)
    triggers = P["DoorTriggers"]["GarageDoor"]
    lh["components"] = [{"type": "M0L4_LevelHandler", "GarageDoorTrigger1": r(triggers[0]),
                         "GarageDoorTrigger2": r(triggers[1]), "KeyyInCatMouth": r(keys)}]
    bag = launchable("TravelBag", [10.0, 0.2, 9.6], [0.5, 0.4, 0.3], 8, [1.6, 1.2, 1.6], [0.2, 0.2, 0], [
        shape("Bag", [0, 0, 0], [0.5, 0.4, 0.3], M["blue"]),
        shape("Strap", [0, 0.22, 0], [0.3, 0.04, 0.04], M["dark"])])
    add(task_group(lh, 0), bag)
    add(task_group(lh, 1), *on_stool("Cap", (12.8, 6.0), [
        shape("Crown", [0, 0, 0], [0.22, 0.1, 0.22], M["red"], "sphere"),
        shape("Peak", [0, -0.03, 0.14], [0.2, 0.02, 0.12], M["red"])]))
    toolbox = launchable("Toolbox", [10.0, 0.15, 2.6], [0.45, 0.3, 0.25], 10, [1.6, 1.2, 1.6], [0.2, 0.2, 0], [
        shape("Box", [0, 0, 0], [0.45, 0.3, 0.25], M["red"]),
        shape("Handle", [0, 0.18, 0], [0.25, 0.04, 0.04], M["steel"])])
    add(task_group(lh, 2), toolbox)
    add(task_group(lh, 3), *on_stool("GarageRemote", (12.8, 1.6), [
        shape("Remote", [0, 0, 0], [0.16, 0.05, 0.24], M["dark"]),
        shape("Button", [0, 0.03, 0.04], [0.05, 0.02, 0.05], M["orange"])]))
    ball = launchable("Football", [5.0, 0.13, -2.4], [0.24, 0.24, 0.24], 4, [1.6, 1.0, 1.6], [0, 0.3, 0.3],
                      [shape("Ball", [0, 0, 0], [0.26, 0.26, 0.26], M["white"], "sphere")])
    add(task_group(lh, 4), ball)
    return Props(shown=[keys])


LEVEL = Level(
    title="Car Keys",
    time=200,
    start=(11.5, 12.0, 180),
    objective="The owner wants to drive away. Not today: you have his car keys!",
    tasks=[
        Task("Kick the owner's travel bag in the hallway!", marker=(10.6, 9.6)),
        Task("Knock his cap off the stool.", marker=(12.8, 6.9)),
        Task("Kick the toolbox by the main door!", marker=(10.6, 2.6)),
        Task("Knock the garage remote off the stool by the main door.", marker=(12.8, 2.5)),
        Task("The garage door is unlocked! Open it from inside and kick the football on the driveway.",
             marker=(5.0, -1.8)),
    ],
    route="Bedroom",
    opponent="walks",
    props=props,
)
