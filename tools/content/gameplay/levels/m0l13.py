"""Cat Level 13: Mask Party. Cross the living room (a gem on the way), slip into the bedroom and
put on the party mask: wearing it wins the level."""

from . import Level, Props, Task
from ..model import add, empty, r
from ..shapes import M, shape
from .spots import gem, sparkle_template, step, task_group, volume

MASK = (22.05, 13.4)


def mask_shapes(scale=1.0):
    s = scale
    return [shape("Face", [0, 0, 0], [0.3 * s, 0.14 * s, 0.03 * s], M["pink"]),
            shape("EyeL", [-0.07 * s, 0.01 * s, -0.02 * s], [0.06 * s, 0.05 * s, 0.01 * s], M["dark"]),
            shape("EyeR", [0.07 * s, 0.01 * s, -0.02 * s], [0.06 * s, 0.05 * s, 0.01 * s], M["dark"]),
            shape("Feather", [0.12 * s, 0.1 * s, 0], [0.03 * s, 0.16 * s, 0.02 * s], M["yellow"])]


def props(P, T, lh):
    sparkle = sparkle_template()
    on_head = empty("MaskOnCat", [0, 0.04, 0.03], active=False, children=mask_shapes(0.6))
    add(P["CatMouth"], on_head)
    mask = volume("PartyMask", [MASK[0], 0.6, MASK[1]], (1.4, 1.2, 1.4), [{"type": "Mask", "maskOnCatHead": r(on_head)}],
                  tag="Interactable", children=[empty("Mask", [0, -0.5, 0], [70, 0, 0], children=mask_shapes())])
    add(task_group(lh, 0), step("LivingStep", (15.6, 4.55)))
    add(task_group(lh, 1), step("BedroomStep", (22.05, 11.0)))
    add(task_group(lh, 2), mask)
    add(lh, sparkle, gem("LivingGem", (18.0, 6.2), sparkle))
    return Props()


LEVEL = Level(
    title="Mask Party",
    time=140,
    start=(11.5, 4.55, 90),
    objective="A party mask is lying in the bedroom.",
    tasks=[
        Task("Sneak into the living room.", marker=(15.6, 4.55)),
        Task("Find the bedroom door.", marker=(22.05, 11.0)),
        Task("Put on the party mask!", marker=MASK),
    ],
    route="Garden",
    opponent="walks",
    props=props,
)
