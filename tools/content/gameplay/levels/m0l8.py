"""Cat Level 8: Cheese Heist. Open the fridge, take the cheese, follow the crumbs to the mouse
hole, set the trap there and pounce on the mouse when it comes out."""

from . import Level, Props, Task
from ..hud import gcall
from ..model import add, empty, r
from ..shapes import M, mat, shape
from .spots import click, level_canvas, step, step_button, task_group, volume

HOLE = (2.1, 10.1)   # the mouse hole in the kitchen's south wall
TRAP = (3.5, 10.2)   # where the trap goes, beside it
MOUSE = (5.2, 10.2)  # where the mouse sneaks out


def mouse_shapes():
    return [shape("Body", [0, 0.05, 0], [0.1, 0.08, 0.16], mat("#9a9a9a"), "sphere"),
            shape("Ear", [0, 0.1, 0.06], [0.06, 0.04, 0.02], mat("#e7b7b7"))]


def props(P, T, lh):
    # Buttons of this level: open the fridge, take the cheese, set the trap.
    fridge_btn = step_button("FridgeBtn", 0, "OPEN", [click(P), gcall(P, "MouseCheeze")])
    cheese_btn = step_button("CheeseBtn", 0, "TAKE", [click(P), gcall(P, "Cheese")])
    trap_btn = step_button("TrapBtn", 0, "TRAP", [click(P), gcall(P, "MouseTrap")])
    level_canvas(lh, fridge_btn, cheese_btn, trap_btn)

    # Task 0: into the kitchen.
    add(task_group(lh, 0), step("KitchenStep", (7.6, 14.55)))
    # Task 1: the fridge's front; its button swings the door open (GameplayHandler.MouseCheeze).
    add(task_group(lh, 1), volume("FridgeFront", [1.8, 0.6, 17.0], (1.4, 1.2, 1.6),
                                  [{"type": "FrigeOpen", "Frige": r(P["Fridge"]), "PickButton": r(fridge_btn)}]))
    glow = empty("FridgeSparkles", [1.05, 1.0, 17.0], children=[
        shape("Glow", [0, 0, 0], [0.1, 1.6, 0.8], M["marker_glow"], shadows=False)])
    # Task 2: the cheese on the middle shelf; its volume reaches out to the cat on the floor and
    # is switched on once the door has opened (GameplayHandler.AnimatorFrige).
    cheese = volume("Cheese", [0.7, 1.0, 17.0], (1.9, 1.6, 1.2),
                    [{"type": "CheeseCollider", "ButtonInteract": r(cheese_btn)}], enabled=False,
                    children=[shape("Wedge", [0, 0, 0], [0.18, 0.12, 0.14], M["cheese"])])
    cheese["components"][0]["center"] = [0.75, -0.4, 0]
    # Task 3: crumbs lead to the hole (shown a moment after the cheese is taken, M0L8_LevelHandler)
    # and the hole itself finishes the task (GameplayHandler.FinalTask).
    crumbs = empty("CheeseCrumbs", active=False, children=[
        shape("Crumb%d" % i, [1.9 + 0.05 * (i % 2), 0.01, 16.0 - i * 1.1], [0.06, 0.03, 0.06], M["cheese"],
              shadows=False) for i in range(6)])
    final = step("MouseHole", HOLE, children=[
        shape("Hole", [0, -0.45, -0.95], [0.3, 0.2, 0.04], M["dark"])])
    final["active"] = False
    # Task 4: the trap spot beside the hole (shown by the script) offers the trap button.
    sparkle = empty("FloorMouseParticle", [0, -0.55, 0], children=[
        shape("Glow", [0, 0, 0], [0.6, 0.02, 0.6], M["marker_glow"], "cylinder", shadows=False)])
    trap_spot = volume("MouseTrapDropZone", [TRAP[0], 0.6, TRAP[1]], (1.2, 1.2, 1.2),
                       [{"type": "CheeseCollider", "ButtonInteract": r(trap_btn)}], active=False,
                       children=[sparkle])
    trap = empty("FloorMouseTrap", [TRAP[0], 0, TRAP[1] - 0.4], active=False, children=[
        shape("Base", [0, 0.015, 0], [0.3, 0.03, 0.16], M["wood_light"]),
        shape("Bar", [0, 0.04, 0.03], [0.28, 0.015, 0.015], M["steel"]),
        shape("Bait", [0, 0.05, -0.03], [0.06, 0.04, 0.05], M["cheese"])])
    # Task 5: the mouse comes out for the bait; pouncing on it ends the level a moment later.
    mouse = step("Task2", MOUSE, size=(1.0, 1.2, 1.2), delay=1, destroy=True,
                 children=[empty("Mouse", [0, -0.6, 0], [0, -90, 0], children=mouse_shapes())])
    mouse["active"] = False
    add(lh, glow, cheese, crumbs, final, trap_spot, trap, mouse)
    lh.setdefault("components", []).append({"type": "M0L8_LevelHandler", "Cheese": r(crumbs),
                                            "MouseTrapDropZone": r(trap_spot), "MouseTrap": r(trap)})
    # The cheese the cat carries sits in the cat's mouth slot.
    mouth_cheese = empty("MouthCheese", [0, 0, 0.04], active=False,
                         children=[shape("Wedge", [0, 0, 0], [0.12, 0.08, 0.1], M["cheese"])])
    add(P["CatMouth"], mouth_cheese)
    P.update(floorMouseTrap=trap, floorMouseParticale=sparkle, Task2=mouse, cheezs=cheese,
             ParticalestriggersFalse=glow, FinalTask=final, MouthCheeseObj=mouth_cheese)
    return Props()


LEVEL = Level(
    title="Cheese Heist",
    time=210,
    start=(11.3, 14.55, -90),
    objective="A mouse lives behind the fridge. Catch it!",
    tasks=[
        Task("Sneak into the kitchen.", marker=(7.6, 14.55)),
        Task("Open the fridge.", marker=(1.8, 17.0)),
        Task("Take the cheese.", marker=(1.8, 17.0)),
        Task("The mouse smells it! Follow the crumbs to its hole.", marker=HOLE),
        Task("Set the trap by the hole.", marker=TRAP),
        Task("Here it comes... pounce on the mouse!", marker=MOUSE),
    ],
    route="PatioTalk",
    opponent="talks",
    props=props,
)
