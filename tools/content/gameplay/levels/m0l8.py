"""Cat Mode level 8: Cheese Heist."""

from . import Level, Props, Task
from ..model import add, empty, obj, use
from ..shapes import M, mr, shape


def props(P, T, lh):
    trap = empty("FloorMouseTrap", [6.5, 0, 16.5], active=False, children=[
        shape("Base", [0, 0.015, 0], [0.3, 0.03, 0.16], M["wood_light"]),
        shape("Bar", [0, 0.04, 0.03], [0.28, 0.015, 0.015], M["steel"])])
    sparkle = empty("FloorMouseParticle", [6.5, 0.1, 16.5], active=False, children=[
        shape("Glow", [0, 0, 0], [0.5, 0.02, 0.5], M["marker_glow"], "cylinder", shadows=False)])
    task2 = empty("Task2", [2.0, 0, 16.0], active=False, children=[use(T["task_marker"], "Marker", [0, 0, 0])])
    cheese = obj("Cheese", [0.7, 1.0, 17.0], None, [0.18, 0.12, 0.14],
                 [mr("cheese"), {"type": "BoxCollider", "isTrigger": True, "enabled": False}], active=True)
    glow = empty("FridgeSparkles", [1.2, 1.0, 17.0], children=[
        shape("Glow", [0, 0, 0], [0.6, 0.02, 0.6], M["marker_glow"], "cylinder", shadows=False)])
    final = empty("FinalTask", [7.0, 0, 18.0], active=False, children=[use(T["task_marker"], "Marker", [0, 0, 0])])
    add(lh, trap, sparkle, task2, cheese, glow, final)
    # The cheese the cat carries sits in the cat's mouth slot.
    mouth_cheese = obj("MouthCheese", [0, 0, 0.04], None, [0.12, 0.08, 0.1], [mr("cheese")], active=False)
    add(P["CatMouth"], mouth_cheese)
    P.update(floorMouseTrap=trap, floorMouseParticale=sparkle, Task2=task2, cheezs=cheese,
             ParticalestriggersFalse=glow, FinalTask=final, MouthCheeseObj=mouth_cheese)
    return Props()


LEVEL = Level(
    title="Cheese Heist",
    time=210,
    start=(11.3, 14.55, -90),
    objective="A mouse lives behind the fridge. Catch it!",
    tasks=[
        Task("Find the mouse in the kitchen."),
        Task("Open the fridge."),
        Task("Take the cheese."),
        Task("The mouse is watching... wait for the cheese."),
        Task("Put the cheese in the mouse trap."),
        Task("Catch the mouse!"),
    ],
    route="Kitchen",
    opponent="walks",
    props=props,
)
