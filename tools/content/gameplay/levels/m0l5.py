"""Cat Mode level 5: Locked Out. The cat is shut out on the driveway and both garage doors are
locked (the level's script, which also says so when task 1 begins). Knock the watering can off
the bin by the garage door, go round the house to the patio and kick the ball, then open the
toy-truck box (a tuck-box door: opening it ends the level). The owner wants out of the garage
too, and waits behind its shut door."""

from . import Level, Props, Task, task_group
from .toys import knockable, launchable, ledge
from ..model import add, r
from ..shapes import M, shape


def props(P, T, lh):
    triggers = P["DoorTriggers"]["GarageDoor"]
    lh["components"] = [{"type": "M0L5_LevelHandler", "GarageDoorTrigger1": r(triggers[0]),
                         "GarageDoorTrigger2": r(triggers[1])}]
    # Task 0: a watering can on a crate beside the garage door, sticking out towards the road.
    crate = ledge("Crate", [7.2, 0.15, -1.0], [0.4, 0.3, 0.4], [shape("Crate", [0, 0, 0], [0.4, 0.3, 0.4],
                                                                      M["wood_light"])])
    can = knockable("WateringCan", [7.2, 0.43, -1.12], [0.22, 0.24, 0.3], 0.4, [
        shape("Can", [0, 0, 0], [0.22, 0.24, 0.3], M["blue"], "cylinder"),
        shape("Spout", [0, 0.06, -0.2], [0.04, 0.04, 0.16], M["blue"])])
    add(task_group(lh, 0), crate, can)
    # Task 1: the ball on the patio.
    ball = launchable("PatioBall", [8.6, 0.13, 21.4], [0.24, 0.24, 0.24], 4, [1.6, 1.0, 1.6], [0, 0.3, 0],
                      [shape("Ball", [0, 0, 0], [0.26, 0.26, 0.26], M["red"], "sphere")])
    add(task_group(lh, 1), ball)
    # Task 2: the toy-truck box's door is only in play in this level.
    return Props(shown=list(P["TuckBoxDoorTriggers"]))


LEVEL = Level(
    title="Locked Out",
    time=150,
    start=(7.2, -3.5, 0),
    objective="The owner went out and locked you outside!",
    tasks=[
        Task("Locked out! Knock the watering can off the crate by the garage.", marker=(7.2, -1.5)),
        Task("The garage is locked too. Go round the house and kick the ball on the patio!",
             marker=(8.6, 20.9)),
        Task("Nobody is home... Open the toy-truck box and play!", marker=(7.2, 23.3)),
    ],
    route="GarageOut",
    opponent="walks",
    props=props,
)
