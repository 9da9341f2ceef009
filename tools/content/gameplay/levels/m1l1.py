"""Maid Mode level 1: Laundry. Push the dirty-clothes basket to the laundry corner of the
bathroom, push the towel basket to the washing machine in the kitchen, and hang the washing out
in the garden. The housekeeper is on the phone at the far end of the garden."""

from . import Level, Props, Task
from .chores import drop_zone, pushed, put_right
from .spots import task_group
from ..model import add, empty
from ..shapes import M, box, shape


def washing_line(lh):
    washing = empty("Washing", [0, 0, 0], active=False, children=[
        shape("Sheet", [-0.8, 1.4, 0], [0.9, 0.7, 0.02], M["linen"]),
        shape("Shirt", [0.6, 1.5, 0], [0.5, 0.5, 0.02], M["blue"]),
        shape("Towel", [1.4, 1.45, 0], [0.4, 0.6, 0.02], M["pink"])])
    line = empty("WashingLine", [8.0, 0, 27.2], children=[
        box("PostL", [-2, 0.9, 0], [0.06, 1.8, 0.06], "steel", static=False),
        box("PostR", [2, 0.9, 0], [0.06, 1.8, 0.06], "steel", static=False),
        shape("Line", [0, 1.75, 0], [4, 0.01, 0.01], M["white"]), washing])
    add(lh, line)
    return washing


def props(P, T, lh):
    clothes = shape("Clothes", [0, 0.2, 0], [0.5, 0.12, 0.4], M["pink"])
    add(lh, pushed("ClothesBasket", (16.3, 15.55), (0.6, 0.45, 0.5), "wood_light", children=[clothes]),
        drop_zone("LaundryCorner", (18.2, 15.55)))
    towels = shape("Towels", [0, 0.2, 0], [0.5, 0.12, 0.4], M["blue"])
    washer = empty("WashingMachine", [6.6, 0, 15.75], [0, 180, 0], children=[
        box("Body", [0, 0.43, 0], [0.6, 0.86, 0.6], "white", static=False),
        shape("Window", [0, 0.5, 0.3], [0.34, 0.02, 0.34], M["dark"], "cylinder", [90, 0, 0])])
    add(lh, washer, pushed("TowelBasket", (7.7, 14.55), (0.6, 0.45, 0.5), "wood_light", children=[towels]),
        drop_zone("WasherFront", (6.6, 14.6), (1.2, 1.0, 1.0)))
    washing = washing_line(lh)
    add(task_group(lh, 2), put_right("HangOut", (8.0, 26.4), washing, size=(3.0, 1.6, 1.4)))
    return Props()


LEVEL = Level(
    title="Laundry",
    time=180,
    start=(11.5, 12.0, 0),
    objective="Laundry day!",
    tasks=[
        Task("Push the dirty-clothes basket to the laundry corner of the bathroom.", marker=(18.2, 15.55)),
        Task("Push the towel basket over to the washing machine in the kitchen.", marker=(6.6, 14.6)),
        Task("Hang the washing out on the line in the garden.", marker=(8.0, 26.4)),
    ],
    route="Phone",
    opponent="talks",
    end_cut="EndCut_M1L1",
    props=props,
)
