"""Cat Level 12: Trap Button. Shut in the garage, where the owner has set a box trap wired to a
big red button: sneak along the car (a hint says you can jump onto it), find the button by the
shelves (a gem on the way) and press it to spring the trap empty."""

from . import Level, Props, Task
from ..model import add, call, empty, r
from ..shapes import M, shape
from .spots import click, gem, level_button, level_canvas, sparkle_template, step, task_group, volume

BUTTON = (6.1, 7.2)


def props(P, T, lh):
    sparkle = sparkle_template()
    # The owner's trap: a box propped on a stick over a fish, by the car.
    trap = empty("BoxTrap", [4.9, 0, 7.6], children=[
        shape("Box", [0, 0.35, 0], [0.7, 0.04, 0.7], M["wood_light"], rot=[25, 0, 0]),
        shape("Stick", [0, 0.18, 0.25], [0.03, 0.36, 0.03], M["wood_dark"]),
        shape("Bait", [0, 0.03, 0], [0.25, 0.06, 0.1], M["blue"])])
    sparks = empty("ButtonSparks", [BUTTON[0], 0.4, BUTTON[1] + 0.6], active=False, children=[
        shape("Burst", [0, 0, 0], [0.5, 0.5, 0.05], M["marker_glow"], "sphere", shadows=False)])
    press = level_button("PressBtn", 0, "PRESS", [click(P)], color=(0.85, 0.2, 0.2, 0.92))
    red = volume("RedButton", [BUTTON[0], 0.6, BUTTON[1]], (1.4, 1.2, 1.2),
                 [{"type": "InteracableButton", "Particale": r(sparks), "Interacablebutton": r(press),
                   "Trap": r(trap)}])
    for c in press["components"]:
        if c["type"] == "Button":
            c["onClick"].append(call(red, "ButtonAction", "InteracableButton"))
    plate = empty("RedButtonPlate", [BUTTON[0], 0, BUTTON[1] + 0.75], children=[
        shape("Plate", [0, 0.45, 0], [0.3, 0.3, 0.04], M["steel"]),
        shape("Knob", [0, 0.45, -0.04], [0.14, 0.14, 0.06], M["red"], "cylinder", [90, 0, 0])])
    level_canvas(lh, press)
    add(task_group(lh, 0), step("CarStep", (6.2, 4.55)))
    add(task_group(lh, 1), red)
    jump = volume("CarJumpHint", [7.0, 0.6, 4.55], (0.6, 1.2, 1.0), [{"type": "JumpArea"}])
    add(lh, sparkle, trap, sparks, plate, jump, gem("GarageGem", (6.1, 5.7), sparkle))
    return Props()


LEVEL = Level(
    title="Trap Button",
    time=150,
    start=(8.1, 4.55, -90),
    objective="Shut in the garage... and the owner has set a trap here.",
    tasks=[
        Task("Sneak along the car.", marker=(6.2, 4.55)),
        Task("Find the red button by the shelves and press it!", marker=BUTTON),
    ],
    route="Bedroom",
    opponent="walks",
    props=props,
)
