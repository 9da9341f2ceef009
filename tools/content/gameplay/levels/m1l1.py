"""Maid Mode level 1: Laundry."""

from . import Level, Props, Task
from ..model import add, empty
from ..shapes import M, box, shape


def props(P, T, lh):
    line = empty("WashingLine", [10, 0, 27.2], children=[
        box("PostL", [-2, 0.9, 0], [0.06, 1.8, 0.06], "steel", static=False),
        box("PostR", [2, 0.9, 0], [0.06, 1.8, 0.06], "steel", static=False),
        shape("Line", [0, 1.75, 0], [4, 0.01, 0.01], M["white"]),
        shape("Sheet", [-0.8, 1.4, 0], [0.9, 0.7, 0.02], M["linen"]),
        shape("Shirt", [0.6, 1.5, 0], [0.5, 0.5, 0.02], M["blue"])])
    washer = empty("WashingMachine", [8.45, 0, 6.8], [0, -90, 0], children=[
        box("Body", [0, 0.43, 0], [0.6, 0.86, 0.6], "white", static=False),
        shape("Window", [0, 0.5, 0.3], [0.34, 0.02, 0.34], M["dark"], "cylinder", [90, 0, 0])])
    basket = empty("LaundryBasket", [17.2, 0, 13.2], children=[
        shape("Basket", [0, 0.2, 0], [0.5, 0.2, 0.5], M["wood_light"], "cylinder"),
        shape("Clothes", [0, 0.38, 0], [0.45, 0.14, 0.45], M["pink"])])
    add(lh, line, washer, basket)
    return Props()


LEVEL = Level(
    title="Laundry",
    time=180,
    start=(11.5, 12.0, 90),
    objective="Laundry day!",
    tasks=[
        Task("Collect the dirty clothes in the bathroom.", marker=(17.5, 14.0)),
        Task("Take them to the washing machine in the garage.", marker=(7.3, 6.8)),
        Task("Hang the washing out in the garden.", marker=(10.0, 26.6)),
    ],
    route="PatioTalk",
    opponent="talks",
    end_cut="EndCut_M1L1",
    props=props,
)
