"""The house: furniture and prop templates, doors, rooms and walls, the furniture placed in
them and the garden. x runs east 0..30, z north 0..20, floors at y = 0; the garden lies north of
the house (z 20..36), a front path south of it. docs/house.md has the map.

P collects the objects other parts of the scene refer to, by name; T maps template short names
to their content paths."""

from .model import add, empty, obj, r, use
from .shapes import M, box, mat, mr, shape


# ---- furniture and props (local space; +Z is the front) ------------------------------------


def prop_templates(T):
    def tpl(name, kids, comps=None):
        root = obj(name, comps=comps, children=[])
        for k in kids:
            k(root)
        T.define("props/" + name, root)

    def b(name, c, s, m, layer=None, collider=True, prim="box", rot=None, static=True):
        return lambda root: add(root, box(name, c, s, m, layer, collider, static, rot, prim))

    def top(c, s):  # a thin standable top on the Ground layer
        return b("Top", c, s, "wood_light", "Ground", True, static=True)

    # Sofa: seat (standable), back, arms, cushions. 2.2 × 0.9 m.
    tpl("sofa", [
        b("Base", [0, 0.22, 0], [2.2, 0.44, 0.9], "sofa"),
        b("Seat", [0, 0.47, 0.05], [1.9, 0.06, 0.8], "cushion", "Ground"),
        b("Back", [0, 0.7, -0.35], [2.2, 0.6, 0.2], "sofa"),
        b("ArmL", [-1.0, 0.6, 0], [0.2, 0.32, 0.9], "sofa"),
        b("ArmR", [1.0, 0.6, 0], [0.2, 0.32, 0.9], "sofa"),
        b("PillowL", [-0.55, 0.7, -0.2], [0.5, 0.35, 0.12], "linen", collider=False, rot=[-12, 0, 0]),
    ] + sofa_details(b))
    # Low TV stand with the TV on it.
    tpl("tv", [
        b("Stand", [0, 0.25, 0], [1.6, 0.5, 0.45], "wood_dark"),
        b("StandTop", [0, 0.51, 0], [1.6, 0.02, 0.45], "wood_dark", "Ground"),
        b("Screen", [0, 1.05, -0.05], [1.3, 0.75, 0.06], "screen"),
        b("Frame", [0, 1.05, -0.09], [1.36, 0.81, 0.03], "dark", collider=False),
    ])
    # Tall shelf with books; a vase on the middle board.
    shelf = [b("SideL", [-0.6, 0.9, 0], [0.05, 1.8, 0.35], "wood_mid"),
             b("SideR", [0.6, 0.9, 0], [0.05, 1.8, 0.35], "wood_mid"),
             b("BackPanel", [0, 0.9, -0.16], [1.2, 1.8, 0.03], "wood_mid", collider=False)]
    for i, y in enumerate([0.05, 0.6, 1.2, 1.8]):
        shelf.append(b("Board%d" % i, [0, y, 0], [1.2, 0.04, 0.35], "wood_light", "Ground"))
    for i, (x, h, m) in enumerate([(-0.45, 0.32, "book1"), (-0.37, 0.28, "book2"), (-0.3, 0.34, "book3"),
                                   (0.25, 0.3, "book2"), (0.33, 0.26, "book1")]):
        shelf.append(b("Book%d" % i, [x, 1.22 + h / 2, 0], [0.07, h, 0.25], m, collider=False))
    tpl("shelf", shelf)
    # Dining table with four legs and a standable top. 1.6 × 0.9 m, 0.72 high.
    legs = [b("Leg%d" % i, [x, 0.35, z], [0.07, 0.7, 0.07], "wood_dark")
            for i, (x, z) in enumerate([(-0.72, -0.38), (0.72, -0.38), (-0.72, 0.38), (0.72, 0.38)])]
    tpl("table", legs + [b("Top", [0, 0.71, 0], [1.6, 0.04, 0.9], "wood_light", "Ground")] + table_details(b))
    tpl("chair", [
        b("Seat", [0, 0.45, 0], [0.45, 0.05, 0.45], "wood_mid", "Ground"),
    ] + chair_details(b))
    # Kitchen counter run: cabinets, worktop (standable), sink, hob.
    tpl("counter", [
        b("Cabinets", [0, 0.43, 0], [3.0, 0.86, 0.6], "white"),
        b("Worktop", [0, 0.88, 0], [3.1, 0.04, 0.65], "wood_light", "Ground"),
        b("Sink", [-0.7, 0.905, 0.02], [0.5, 0.02, 0.4], "steel", collider=False),
        b("Hob", [0.8, 0.905, 0.02], [0.6, 0.02, 0.45], "dark", collider=False),
        b("Splash", [0, 1.2, -0.3], [3.1, 0.6, 0.03], "trim", collider=False),
        solid("Stool", [1.9, 0.25, 0.4], [0.4, 0.5, 0.4]),
        solid("StoolTop", [1.9, 0.51, 0.4], [0.4, 0.02, 0.4], "Ground"),
    ] + counter_details(b))
    # Bed: frame, mattress (standable), pillow, blanket, headboard. 1.6 × 2.1 m; the cat can
    # hide under it (0.3 m clearance between the legs).
    bl = [b("Leg%d" % i, [x, 0.15, z], [0.08, 0.3, 0.08], "wood_dark")
          for i, (x, z) in enumerate([(-0.75, -1.0), (0.75, -1.0), (-0.75, 1.0), (0.75, 1.0)])]
    tpl("bed", bl + [
        b("Frame", [0, 0.36, 0], [1.6, 0.12, 2.1], "wood_dark"),
        b("Mattress", [0, 0.5, 0.05], [1.5, 0.16, 1.95], "linen", "Ground"),
        b("Blanket", [0, 0.59, 0.35], [1.54, 0.04, 1.3], "blanket", collider=False),
        b("Headboard", [0, 0.7, -1.02], [1.6, 1.0, 0.08], "wood_dark"),
    ] + bed_details(b))
    tpl("wardrobe", [
        b("Body", [0, 1.0, 0], [1.4, 2.0, 0.6], "wood_mid"),
        b("DoorL", [-0.35, 1.0, 0.305], [0.68, 1.9, 0.02], "wood_light", collider=False),
        b("DoorR", [0.35, 1.0, 0.305], [0.68, 1.9, 0.02], "wood_light", collider=False),
        b("Roof", [0, 2.01, 0], [1.4, 0.02, 0.6], "wood_mid", "Ground"),
    ])
    tpl("desk", [
        b("Top", [0, 0.74, 0], [1.4, 0.04, 0.7], "wood_light", "Ground"),
        b("Drawers", [0.5, 0.36, 0], [0.4, 0.72, 0.66], "wood_mid"),
        b("LegL", [-0.65, 0.36, 0], [0.05, 0.72, 0.66], "wood_mid"),
        b("Monitor", [0, 1.0, -0.2], [0.6, 0.38, 0.04], "screen"),
        b("Lamp", [-0.5, 0.9, -0.15], [0.12, 0.28, 0.12], "yellow", collider=False, prim="cylinder"),
    ])
    tpl("bath", [
        b("Tub", [0, 0.28, 0], [0.8, 0.56, 1.7], "white"),
        b("Water", [0, 0.55, 0], [0.66, 0.02, 1.55], "water", collider=False, static=False),
    ] + bath_details(b))
    tpl("toilet", toilet_parts(b))
    tpl("basin", [
        b("Cabinet", [0, 0.4, 0], [0.7, 0.8, 0.45], "wood_light"),
        b("Bowl", [0, 0.83, 0.02], [0.5, 0.06, 0.36], "white"),
        b("Mirror", [0, 1.5, -0.21], [0.6, 0.7, 0.02], "glass", collider=False, static=False),
    ])
    # Car: body, cabin, four wheels; the roof is standable.
    wheels = [b("Wheel%d" % i, [x, 0.32, z], [0.64, 0.12, 0.64], "tyre", collider=False, prim="cylinder",
                rot=[0, 0, 90]) for i, (x, z) in enumerate([(-0.85, -1.3), (0.85, -1.3), (-0.85, 1.3), (0.85, 1.3)])]
    tpl("car", wheels + [
        b("Body", [0, 0.6, 0], [1.8, 0.6, 4.0], "car"),
        b("Cabin", [0, 1.15, -0.2], [1.6, 0.5, 2.0], "car"),
        b("Windows", [0, 1.15, -0.2], [1.62, 0.36, 1.9], "glass", collider=False, static=False),
        b("Roof", [0, 1.41, -0.2], [1.5, 0.02, 1.8], "car", "Ground"),
        b("LightL", [-0.6, 0.7, 2.0], [0.3, 0.15, 0.02], "yellow", collider=False),
        b("LightR", [0.6, 0.7, 2.0], [0.3, 0.15, 0.02], "yellow", collider=False),
    ])
    tpl("garage_shelf", [
        b("Frame", [0, 1.0, 0], [2.0, 2.0, 0.5], "steel", collider=False),
        b("Back", [0, 1.0, -0.24], [2.0, 2.0, 0.04], "steel"),
        b("Board0", [0, 0.4, 0], [2.0, 0.04, 0.5], "wood_mid", "Ground"),
        b("Board1", [0, 1.0, 0], [2.0, 0.04, 0.5], "wood_mid", "Ground"),
        b("Board2", [0, 1.6, 0], [2.0, 0.04, 0.5], "wood_mid", "Ground"),
        b("Paint0", [-0.6, 0.56, 0], [0.25, 0.28, 0.25], "blue", collider=False, prim="cylinder"),
        b("Paint1", [-0.2, 0.56, 0], [0.25, 0.28, 0.25], "red", collider=False, prim="cylinder"),
        b("Crate", [0.5, 1.2, 0], [0.6, 0.36, 0.4], "wood_light", collider=False),
    ])
    tpl("bush", [b("Leaves", [0, 0.4, 0], [0.9, 0.8, 0.9], "leaf", prim="sphere")])
    tpl("tree", [
        b("Trunk", [0, 1.1, 0], [0.35, 1.1, 0.35], "wood_dark", prim="cylinder"),
        b("Crown", [0, 2.8, 0], [2.4, 2.2, 2.4], "leaf_dark", collider=False, prim="sphere"),
    ])
    # Flower bed: a soil box with blooms.
    fb = [b("Soil", [0, 0.12, 0], [3.0, 0.24, 0.8], "soil")]
    for i, (x, m) in enumerate([(-1.2, "pink"), (-0.6, "yellow"), (0, "red"), (0.6, "pink"), (1.2, "yellow")]):
        fb.append(b("Stem%d" % i, [x, 0.35, 0], [0.05, 0.25, 0.05], "leaf", collider=False))
        fb.append(b("Bloom%d" % i, [x, 0.52, 0], [0.22, 0.16, 0.22], m, collider=False, prim="sphere"))
    tpl("flower_bed", fb)
    tpl("fridge", [
        b("Body", [0, 0.95, 0], [0.8, 1.9, 0.7], "white"),
        b("Roof", [0, 1.91, 0], [0.8, 0.02, 0.7], "white", "Ground"),
    ] + fridge_details(b), None)
    # Treadmill: deck, belt, console posts.
    tpl("treadmill", [
        b("Deck", [0, 0.12, 0], [0.8, 0.24, 1.8], "dark"),
        b("Belt", [0, 0.245, 0], [0.65, 0.01, 1.6], "steel", collider=False),
        b("PostL", [-0.38, 0.7, 0.8], [0.05, 1.0, 0.05], "steel"),
        b("PostR", [0.38, 0.7, 0.8], [0.05, 1.0, 0.05], "steel"),
        b("Console", [0, 1.2, 0.82], [0.8, 0.2, 0.12], "dark", collider=False),
    ])
    # Cage: floor, roof and bars.
    cage = [b("Floor", [0, 0.03, 0], [1.6, 0.06, 1.2], "wood_mid", "Ground"),
            b("Roof", [0, 1.2, 0], [1.6, 0.06, 1.2], "steel", "Ground")]
    for i in range(8):
        x = -0.75 + i * (1.5 / 7)
        cage.append(b("BarF%d" % i, [x, 0.6, 0.57], [0.03, 1.14, 0.03], "steel", collider=False))
        cage.append(b("BarB%d" % i, [x, 0.6, -0.57], [0.03, 1.14, 0.03], "steel", collider=False))
    cage.append(b("BarsL", [-0.78, 0.6, 0], [0.04, 1.14, 1.2], "glass", static=False))
    cage.append(b("BarsR", [0.78, 0.6, 0], [0.04, 1.14, 1.2], "glass", static=False))
    cage.append(b("BarsB", [0, 0.6, -0.58], [1.6, 1.14, 0.04], "glass", collider=True, static=False))
    tpl("cage", cage)


# ---- the shapes of the furniture -------------------------------------------------------------
# Each prop keeps the few plain boxes it collides with; the parts below only draw (no colliders),
# so the physics, the navmesh and level play stay as they were. B is prop_templates' box maker.


def solid(name, c, s, layer=None):
    """A collider without a mesh: the simple body of a prop whose look is built from parts."""
    return lambda root: add(root, obj(name, c, None, s, [{"type": "BoxCollider"}], layer=layer))


def sofa_details(b):
    """Seat cushions with a seam, back cushions, rounded arm rolls, a second pillow, a plinth."""
    parts = [b("SeatSeam", [0, 0.502, 0.05], [0.02, 0.004, 0.8], "sofa", collider=False),
             b("Plinth", [0, 0.03, 0], [2.22, 0.06, 0.92], "wood_dark", collider=False),
             b("PillowR", [0.58, 0.7, -0.18], [0.45, 0.32, 0.11], "blanket", collider=False, rot=[-12, 8, 0])]
    for side, x in (("L", -0.47), ("R", 0.47)):
        parts.append(b("BackCushion" + side, [x, 0.72, -0.22], [0.9, 0.42, 0.08], "cushion", collider=False,
                       rot=[-8, 0, 0]))
    for side, x in (("L", -1.0), ("R", 1.0)):
        parts.append(b("ArmRoll" + side, [x, 0.76, 0], [0.22, 0.45, 0.22], "sofa", collider=False,
                       prim="cylinder", rot=[90, 0, 0]))
    return parts


def table_details(b):
    """The apron under the top, between the legs."""
    return [b("ApronF", [0, 0.65, 0.38], [1.44, 0.08, 0.03], "wood_dark", collider=False),
            b("ApronB", [0, 0.65, -0.38], [1.44, 0.08, 0.03], "wood_dark", collider=False),
            b("ApronL", [-0.72, 0.65, 0], [0.03, 0.08, 0.76], "wood_dark", collider=False),
            b("ApronR", [0.72, 0.65, 0], [0.03, 0.08, 0.76], "wood_dark", collider=False)]


def chair_details(b):
    """Four legs and a back of two posts and rails; the body and the back collide as boxes."""
    parts = [solid("Base", [0, 0.21, 0], [0.38, 0.42, 0.38]), solid("Back", [0, 0.75, -0.2], [0.45, 0.55, 0.05])]
    for i, (x, z) in enumerate([(-0.19, -0.19), (0.19, -0.19), (-0.19, 0.19), (0.19, 0.19)]):
        parts.append(b("Leg%d" % i, [x, 0.21, z], [0.04, 0.42, 0.04], "wood_dark", collider=False))
    for side, x in (("L", -0.2), ("R", 0.2)):
        parts.append(b("Post" + side, [x, 0.75, -0.2], [0.04, 0.56, 0.04], "wood_dark", collider=False))
    parts += [b("TopRail", [0, 0.96, -0.2], [0.44, 0.12, 0.035], "wood_mid", collider=False),
              b("MidRail", [0, 0.7, -0.2], [0.4, 0.05, 0.03], "wood_mid", collider=False),
              b("Pad", [0, 0.48, 0.01], [0.38, 0.015, 0.38], "cushion", collider=False)]
    return parts


def counter_details(b):
    """Cupboard doors with handles, a drawer row, a toe kick, a tap over the sink, hob rings."""
    parts = [b("ToeKick", [0, 0.04, 0.29], [3.0, 0.08, 0.03], "dark", collider=False),
             b("DrawerLine", [0, 0.7, 0.302], [3.0, 0.01, 0.004], "dark", collider=False),
             b("SinkBowl", [-0.7, 0.917, 0.02], [0.42, 0.006, 0.32], "dark", collider=False),
             b("TapPost", [-0.7, 1.0, -0.2], [0.04, 0.09, 0.04], "steel", collider=False, prim="cylinder"),
             b("TapSpout", [-0.7, 1.08, -0.12], [0.03, 0.03, 0.18], "steel", collider=False)]
    for i in range(5):
        x = -1.2 + i * 0.6
        if i:
            parts.append(b("DoorGap%d" % i, [x - 0.3, 0.43, 0.302], [0.01, 0.78, 0.004], "dark", collider=False))
        parts.append(b("Handle%d" % i, [x, 0.62, 0.315], [0.16, 0.02, 0.025], "steel", collider=False))
    for i, (x, z) in enumerate([(0.62, -0.1), (0.98, -0.1), (0.62, 0.14), (0.98, 0.14)]):
        parts.append(b("Ring%d" % i, [x, 0.918, z], [0.16, 0.004, 0.16], "steel", collider=False, prim="cylinder"))
    # The stool beside the run: a round seat on three legs and a foot ring.
    parts.append(b("StoolSeat", [1.9, 0.505, 0.4], [0.42, 0.015, 0.42], "wood_mid", collider=False, prim="cylinder"))
    for i, (x, z) in enumerate([(0, -0.14), (0.12, 0.07), (-0.12, 0.07)]):
        parts.append(b("StoolLeg%d" % i, [1.9 + x, 0.24, 0.4 + z], [0.035, 0.48, 0.035], "wood_dark", collider=False))
    parts.append(b("StoolRing", [1.9, 0.18, 0.4], [0.3, 0.008, 0.3], "steel", collider=False, prim="cylinder"))
    return parts


def bed_details(b):
    """Two pillows, the blanket's turned-down hem and its drape over the sides and the foot."""
    parts = [b("PillowL", [-0.37, 0.63, -0.7], [0.62, 0.12, 0.38], "white", collider=False, rot=[0, 3, 0]),
             b("PillowR", [0.37, 0.63, -0.7], [0.62, 0.12, 0.38], "white", collider=False, rot=[0, -3, 0]),
             b("Hem", [0, 0.615, -0.22], [1.56, 0.05, 0.22], "linen", collider=False),
             b("DrapeFoot", [0, 0.5, 1.0], [1.56, 0.22, 0.03], "blanket", collider=False),
             b("HeadRail", [0, 1.22, -1.02], [1.7, 0.07, 0.12], "wood_mid", collider=False)]
    for side, x in (("L", -0.77), ("R", 0.77)):
        parts.append(b("Drape" + side, [x, 0.5, 0.35], [0.03, 0.22, 1.3], "blanket", collider=False))
    return parts


def bath_details(b):
    """A rim round the tub's top, a side panel line, and a tap at the head end."""
    return [b("RimF", [0, 0.585, 0.82], [0.86, 0.05, 0.1], "white", collider=False),
            b("RimB", [0, 0.585, -0.82], [0.86, 0.05, 0.1], "white", collider=False),
            b("RimL", [-0.41, 0.585, 0], [0.08, 0.05, 1.74], "white", collider=False),
            b("RimR", [0.41, 0.585, 0], [0.08, 0.05, 1.74], "white", collider=False),
            b("Plinth", [0, 0.04, 0], [0.82, 0.08, 1.72], "steel", collider=False),
            b("TapPost", [0, 0.68, -0.8], [0.05, 0.07, 0.05], "steel", collider=False, prim="cylinder"),
            b("TapSpout", [0, 0.74, -0.72], [0.04, 0.04, 0.16], "steel", collider=False)]


def toilet_parts(b):
    """Pedestal, round bowl with its seat and raised lid, the tank with its lid and button. It
    collides as the two boxes it always had (bowl and tank)."""
    return [solid("Bowl", [0, 0.2, 0.1], [0.4, 0.4, 0.5]),
            solid("Tank", [0, 0.6, -0.15], [0.42, 0.45, 0.18]),
            b("Pedestal", [0, 0.16, 0.06], [0.24, 0.32, 0.34], "white", collider=False),
            b("BowlBody", [0, 0.31, 0.12], [0.38, 0.06, 0.48], "white", collider=False, prim="cylinder"),
            b("Seat", [0, 0.385, 0.12], [0.42, 0.015, 0.5], "linen", collider=False, prim="cylinder"),
            b("Hole", [0, 0.402, 0.14], [0.24, 0.003, 0.3], "water", collider=False, prim="cylinder"),
            b("Lid", [0, 0.6, -0.04], [0.38, 0.01, 0.46], "linen", collider=False, prim="cylinder", rot=[-80, 0, 0]),
            b("TankBody", [0, 0.6, -0.15], [0.42, 0.42, 0.18], "white", collider=False),
            b("TankLid", [0, 0.83, -0.15], [0.45, 0.035, 0.21], "white", collider=False),
            b("Button", [0, 0.855, -0.15], [0.06, 0.01, 0.06], "steel", collider=False, prim="cylinder")]


def fridge_details(b):
    """A vent grille on top of the cabinet."""
    return [b("Grille", [0, 1.922, -0.2], [0.6, 0.004, 0.16], "dark", collider=False)]


def fridge_door_details():
    """The freezer's line across the fridge door and its own short handle, a few magnets."""
    return [shape("FreezerLine", [-0.4, 1.52, 0.042], [0.8, 0.012, 0.004], M["steel"]),
            shape("FreezerHandle", [-0.72, 1.7, 0.06], [0.03, 0.2, 0.03], M["steel"]),
            shape("Magnet0", [-0.3, 1.1, 0.045], [0.06, 0.06, 0.01], M["red"]),
            shape("Magnet1", [-0.45, 1.22, 0.045], [0.05, 0.07, 0.01], M["yellow"]),
            shape("Note", [-0.36, 1.0, 0.043], [0.12, 0.16, 0.005], M["white"], rot=[0, 0, 6])]


# ---- doors: a frame round the opening, the leaf hanging from its hinge ------------------------

GLASS, WOODEN, GARAGE, MAIN, TUCK = 0, 1, 2, 3, 4  # Door_State
OPEN_TAG = "AlreadyOpen_Or_Locked"


def door(name, hinge_pos, yaw, width, height, m, kind, open_pose, start_open=False, thick=0.05,
         trigger_depth=0.7, frame=True, handle=True, triggers_active=True, doorway=True, **door_fields):
    """A Door: the root at the hinge (turned YAW), a frame round the opening, a Doorway volume
    that closes the opening to the opponent while the door is shut, and the leaf (DoorObject),
    which hangs from the hinge along local +X on a kinematic body. The leaf's first two children
    are the trigger volumes in front of and behind it, each carrying the door's Door; then come
    the panel and the handle. OPEN_POSE is the Door's OpenDoorAxis (local Euler degrees, a world
    rotation for the main door, a local position for the garage door). START_OPEN puts the leaf
    at that pose already opened. Returns (root, [trigger objects])."""
    opened = start_open and kind != GARAGE
    leaf_rot = list(open_pose) if opened and kind != MAIN else None
    if start_open and kind == MAIN:
        leaf_rot = [open_pose[0], open_pose[1] - yaw, open_pose[2]]
    leaf_pos = list(open_pose) if start_open and kind == GARAGE else None
    triggers = []
    for side, z in (("Front", -1), ("Back", 1)):
        t = obj("Trigger" + side, [width / 2, min(1.0, height / 2), z * (trigger_depth / 2 + thick / 2)], None, None,
                [{"type": "BoxCollider", "isTrigger": True,
                  "size": [width + 0.2, min(2.0, height), trigger_depth]}],
                layer="Interactable", tag="Untagged" if start_open else "Interactable",
                active=None if triggers_active else False)
        triggers.append(t)
    panel = shape("Panel", [width / 2, height / 2, 0], [width, height, thick], M[m] if isinstance(m, str) else m)
    kids = triggers + [panel]
    if handle:
        knob_x = width - 0.1 if width > 0.5 else width - 0.06
        knob_y = min(1.0, height * 0.55)
        kids.append(empty("Handle", [knob_x, knob_y, 0], children=[
            shape("KnobFront", [0, 0, -thick / 2 - 0.03], [0.07, 0.07, 0.06], M["steel"], "sphere"),
            shape("KnobBack", [0, 0, thick / 2 + 0.03], [0.07, 0.07, 0.06], M["steel"], "sphere")]
            + handle_details(thick, width)))
    kids += leaf_details(kind, width, height, thick, m)
    leaf = obj("Leaf", leaf_pos, leaf_rot, None, [
        {"type": "BoxCollider", "center": [width / 2, height / 2, 0], "size": [width, height, thick]},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False}], kids,
        tag=OPEN_TAG if start_open else None)
    fields = dict(OpenDoorAxis=list(open_pose), DoorObject=r(leaf), DoorState=kind)
    fields.update(door_fields)
    for t in triggers:
        t["components"].append(dict({"type": "Door"}, **fields))
    parts = []
    if frame:
        parts = door_frame(width, height, frame == "pair")
    if doorway:
        parts.append(obj("Doorway", comps=[{"type": "NavMeshVolume", "center": [width / 2, 1.0, 0],
                                            "size": [width, 2.0, 0.6]}]))
    root = obj(name, hinge_pos, [0, yaw, 0], None, None, parts + [leaf])
    return root, triggers


def door_frame(width, height, pair=False):
    """Trim round the opening: jambs and a lintel. One leaf of a PAIR has no jamb where the two
    leaves meet, and its half of the lintel stops there, so the pair shares one frame."""
    f = 0.06
    depth = WALL_T + 0.06
    parts = [shape("JambL", [-f / 2, height / 2, 0], [f, height + f, depth], M["trim"])]
    if pair:
        parts.append(shape("Lintel", [(width - f) / 2, height + f / 2, 0], [width + f, f, depth], M["trim"]))
    else:
        parts += [shape("JambR", [width + f / 2, height / 2, 0], [f, height + f, depth], M["trim"]),
                  shape("Lintel", [width / 2, height + f / 2, 0], [width + 2 * f, f, depth], M["trim"])]
    return parts


def handle_details(thick, width):
    """Back plates and levers pointing to the hinge, on both faces of a full-size leaf."""
    if width <= 0.5:
        return []
    parts = []
    for side, z in (("Front", -1), ("Back", 1)):
        parts.append(shape("Plate" + side, [0, -0.03, z * (thick / 2 + 0.005)], [0.05, 0.17, 0.01], M["steel"]))
        parts.append(shape("Lever" + side, [-0.06, 0, z * (thick / 2 + 0.055)], [0.13, 0.022, 0.022], M["steel"]))
    return parts


def leaf_details(kind, width, height, thick, m):
    """What makes a leaf read as its kind of door: raised panels on wooden leaves, a kick plate
    and a letter slot on the main door, ribs on the garage door, a white frame round glass."""
    if width <= 0.5:
        return []
    parts = []
    faces = (("F", -1), ("B", 1))
    if kind in (WOODEN, MAIN, TUCK):
        shade = mat("#c44646") if m == "red" else M["wood_light"] if m == "wood_mid" else M["wood_mid"]
        for f, z in faces:
            for i, (y, h) in enumerate([(height * 0.3, height * 0.42), (height * 0.76, height * 0.36)]):
                parts.append(shape("Inset%s%d" % (f, i), [width / 2, y, z * (thick / 2 + 0.006)],
                                   [width * 0.66, h, 0.012], shade))
        if kind == MAIN:
            parts += [shape("Kick", [width / 2, 0.08, -thick / 2 - 0.008], [width * 0.86, 0.14, 0.014], M["steel"]),
                      shape("LetterSlot", [width / 2, height * 0.55, thick / 2 + 0.01], [0.3, 0.05, 0.02],
                            M["steel"])]
    elif kind == GARAGE:
        for i in range(5):
            parts.append(shape("Rib%d" % i, [width / 2, (i + 1) * height / 6, -thick / 2 - 0.01],
                               [width * 0.98, 0.05, 0.02], M["trim"]))
    elif kind == GLASS:
        f = 0.07
        for f_, z in faces:
            parts += [shape("Stile%sL" % f_, [f / 2, height / 2, z * thick / 2], [f, height, 0.02], M["white"]),
                      shape("Stile%sR" % f_, [width - f / 2, height / 2, z * thick / 2], [f, height, 0.02], M["white"]),
                      shape("Rail%sT" % f_, [width / 2, height - f / 2, z * thick / 2], [width, f, 0.02], M["white"]),
                      shape("Rail%sB" % f_, [width / 2, 0.1, z * thick / 2], [width, 0.2, 0.02], M["white"])]
    return parts


def task_marker_template(T):
    root = obj("TaskMarker", children=[
        shape("Ring", [0, 0.02, 0], [1.0, 0.01, 1.0], M["marker"], "cylinder", shadows=False),
        shape("Beam", [0, 1.2, 0], [0.5, 1.2, 0.5], M["marker_glow"], "cylinder", shadows=False),
        shape("Gem", [0, 1.7, 0], [0.25, 0.25, 0.25], M["marker"], "box", [45, 0, 45]),
    ])
    T.define("props/task_marker", root)


# house (z 20..36), a front path south of it. docs/house.md has the map.

WALL_H = 2.5
WALL_T = 0.15
DOOR_W = 1.1
DOOR_H = 2.1
SKIRT_H = 0.12

ROOMS = {
    # name: (x0, z0, x1, z1, floor material)
    "Garage": (0, 0, 9, 9, mat("#c9c2b6", "wall_plaster", [4, 4])),
    "Kitchen": (0, 9, 9, 20, mat("#efe6d8", "floor_tiles", [4.5, 5.5])),
    "Hallway": (9, 0, 14, 20, mat("#f2e4d2", "floor_wood", [5, 20])),
    "LivingRoom": (14, 0, 24, 10, mat("#ffffff", "floor_wood", [10, 10])),
    "Study": (24, 0, 30, 10, mat("#e8d2bc", "floor_wood", [6, 10])),
    "Bathroom": (14, 10, 20, 20, mat("#d7eef2", "floor_tiles", [3, 5])),
    "Bedroom": (20, 10, 30, 20, mat("#c9b8d8", "carpet", [5, 5])),
}

# Doorways: (wall id, start, end) along the wall; wall ids below.
OPENINGS = {
    "S": [(1.5, 6.5, 0, 2.3, "GarageDoor"), (11.0, 12.3, 0, 2.2, "MainDoor"), (18.0, 20.0, 0.9, 2.0, "Window")],
    "N": [(10.5, 12.5, 0, 2.2, "PatioDoor")],
    "W9": [(4.0, 4.0 + DOOR_W, 0, DOOR_H, "GarageHallDoor"), (14.0, 14.0 + DOOR_W, 0, DOOR_H, "KitchenDoor")],
    "W14": [(4.0, 4.0 + DOOR_W, 0, DOOR_H, "LivingDoor"), (15.0, 15.0 + DOOR_W, 0, DOOR_H, "BathroomDoor")],
    "W24": [(6.0, 6.0 + DOOR_W, 0, DOOR_H, "StudyDoor")],
    "H10": [(21.5, 21.5 + DOOR_W, 0, DOOR_H, "BedroomDoor")],
}


def wall_run(name, axis, fixed, s0, s1, openings, m="wall"):
    """Box segments of one straight wall; AXIS 'x' runs along x at z = FIXED."""
    segs = []
    cuts = sorted(openings)
    pos = s0
    pieces = []
    for (o0, o1, bottom, top, _) in cuts:
        if o0 > pos:
            pieces.append((pos, o0, 0, WALL_H))
        if bottom > 0:
            pieces.append((o0, o1, 0, bottom))
        if top < WALL_H:
            pieces.append((o0, o1, top, WALL_H))
        pos = o1
    if pos < s1:
        pieces.append((pos, s1, 0, WALL_H))
    for i, (a, b, y0, y1) in enumerate(pieces):
        length = b - a
        mid = (a + b) / 2
        if axis == "x":
            c, size = [mid, (y0 + y1) / 2, fixed], [length, y1 - y0, WALL_T]
        else:
            c, size = [fixed, (y0 + y1) / 2, mid], [WALL_T, y1 - y0, length]
        segs.append(box("%s_%d" % (name, i), c, size, m))
        if y0 == 0:  # a skirting board along both faces where the piece meets the floor
            sc, ss = ([mid, SKIRT_H / 2, fixed], [length, SKIRT_H, WALL_T + 0.03]) if axis == "x" else \
                ([fixed, SKIRT_H / 2, mid], [WALL_T + 0.03, SKIRT_H, length])
            segs.append(box("%s_%dSkirt" % (name, i), sc, ss, "skirting", collider=False, shadows=False))
    return segs


def plinth_run(name, z, openings):
    """The skirting along one outside wall (at Z, x -0.15..30.15), broken where a door opens to
    the floor, so no white bar lies across a threshold."""
    pieces, x = [], -0.15
    for (o0, o1, bottom, _, _) in sorted(openings):
        if bottom == 0:
            pieces.append((x, o0))
            x = o1
    pieces.append((x, 30.15))
    return [box(name if i == 0 else "%s_%d" % (name, i), [(a + b) / 2, 0.1, z], [b - a, 0.2, 0.06], "trim",
                collider=False) for i, (a, b) in enumerate(pieces)]


def build_house(P):
    house = empty("House")
    floors = empty("Floors")
    for rn, (x0, z0, x1, z1, fm) in ROOMS.items():
        add(floors, box(rn + "Floor", [(x0 + x1) / 2, -0.05, (z0 + z1) / 2], [x1 - x0, 0.1, z1 - z0], fm,
                        "Ground"))
    walls = empty("Walls")
    add(walls, *wall_run("South", "x", 0, -WALL_T / 2, 30 + WALL_T / 2, OPENINGS["S"]))
    add(walls, *wall_run("North", "x", 20, -WALL_T / 2, 30 + WALL_T / 2, OPENINGS["N"]))
    add(walls, *wall_run("West", "z", 0, 0, 20, []))
    add(walls, *wall_run("East", "z", 30, 0, 20, []))
    add(walls, *wall_run("GarageHall", "z", 9, 0, 20, OPENINGS["W9"]))
    add(walls, *wall_run("HallEast", "z", 14, 0, 20, OPENINGS["W14"]))
    add(walls, *wall_run("LivingStudy", "z", 24, 0, 10, OPENINGS["W24"]))
    add(walls, *wall_run("GarageKitchen", "x", 9, 0, 9, []))
    add(walls, *wall_run("RoomsMid", "x", 10, 14, 30, OPENINGS["H10"]))
    add(walls, *wall_run("BathBed", "z", 20, 10, 20, []))
    # Skirting along the outside of the house so it reads as one building.
    add(walls, *plinth_run("Plinth_S", -0.1, OPENINGS["S"]))
    add(walls, *plinth_run("Plinth_N", 20.1, OPENINGS["N"]))
    add(house, floors, walls)

    # Window glass and sill in the living room's south wall.
    glass = box("WindowGlass", [19, 1.45, 0], [2.0, 1.1, 0.03], "glass", static=False, collider=True)
    glass["tag"] = "SingleWindow"  # a launched wooden box breaks it
    P["WindowGlass"] = glass
    add(walls, glass, box("WindowSill", [19, 0.9, 0.1], [2.1, 0.05, 0.3], "trim", "Ground"))

    # Doors. The room doors and the glass patio doors stand open (opened already); the main
    # door and the garage door are shut; the shed's door is stuck ajar (a door that never moves).
    doors = empty("Doors")
    triggers = []
    P["DoorTriggers"] = {}

    def put_door(nm, *args, **kw):
        d, ts = door(nm, *args, **kw)
        add(doors, d)
        triggers.extend(ts)
        P[nm] = d
        P["DoorTriggers"][nm] = ts
        return d

    def room_door(nm, hinge, yaw, open_angle):
        return put_door(nm, hinge, yaw, DOOR_W, DOOR_H, "wood_mid", WOODEN, [0, open_angle, 0], True)

    room_door("GarageHallDoor", [9, 0, 4.0], -90, -85)
    room_door("KitchenDoor", [9, 0, 14.0], -90, -85)
    room_door("LivingDoor", [14, 0, 4.0], -90, 85)
    room_door("BathroomDoor", [14, 0, 15.0], -90, 85)
    room_door("StudyDoor", [24, 0, 6.0], -90, 85)
    room_door("BedroomDoor", [21.5, 0, 10], 0, -85)
    # The main door turns into the hallway (a world rotation); the garage door lifts.
    put_door("MainDoor", [11.0, 0, 0], 0, 1.3, 2.2, "red", MAIN, [0, -90, 0])
    put_door("GarageDoor", [1.5, 0, 0], 0, 5.0, 2.3, "white", GARAGE, [0, 2.15, 0], thick=0.08)
    # Two glass leaves, hinged at the outer jambs, folded right back against the garden wall.
    put_door("PatioDoorL", [10.5, 0, 20], 0, 1.0, 2.2, M["glass"], GLASS, [0, -170, 0], True, thick=0.04,
             frame="pair")
    put_door("PatioDoorR", [12.5, 0, 20], 180, 1.0, 2.2, M["glass"], GLASS, [0, 170, 0], True, thick=0.04,
             frame="pair")
    put_door("ShedDoor", [2.6, 0, 29], 0, 1.0, 2.0, "wood_dark", TUCK, [0, -80, 0], True)
    P["MainDoorTrigger"] = P["DoorTriggers"]["MainDoor"]
    P["AllDoorTriggers"] = triggers
    add(house, doors)
    return house


def build_furniture(P, T):
    f = empty("Furniture")

    def put(name, tpl, pos, yaw=0, **kw):
        o = use(T[tpl], name, pos, [0, yaw, 0], **kw)
        add(f, o)
        P[name] = o
        return o

    # Living room.
    put("Sofa", "sofa", [19, 0, 7.6], 180)
    put("TV", "tv", [19, 0, 1.0], 0)
    put("Shelf", "shelf", [23.6, 0, 2.5], -90)
    add(f, box("LivingRug", [19, 0.005, 4.8], [4.5, 0.01, 3.0], "rug_living", collider=False))
    add(f, box("CoffeeTable", [19, 0.2, 4.6], [1.2, 0.4, 0.6], "wood_light"),
        box("CoffeeTableTop", [19, 0.41, 4.6], [1.2, 0.02, 0.6], "wood_light", "Ground"))
    vase = empty("Vase", [23.6, 0.62, 2.2], children=[
        shape("Body", [0, 0.14, 0], [0.2, 0.28, 0.2], M["blue"]),
        shape("Neck", [0, 0.3, 0], [0.09, 0.08, 0.09], M["blue"], "cylinder"),
        shape("Flower", [0, 0.42, 0], [0.14, 0.14, 0.14], M["pink"])])
    add(f, vase)
    P["Vase"] = vase
    add(f, use(T["bush"], "PlantLiving", [14.7, 0, 9.2], scale=[0.6, 0.9, 0.6]))
    # Kitchen.
    put("Counter", "counter", [3.5, 0, 19.55], 180)
    fridge = put("Fridge", "fridge", [0.55, 0, 17.0], 90,
                 comps=[{"type": "Animator", "controller": "door_swing", "enabled": False}],
                 children=[empty("Door", [0.4, 0, 0.35], children=[
                     box("Panel", [-0.4, 0.95, 0.02], [0.8, 1.86, 0.04], "white", collider=False, static=False),
                     shape("Handle", [-0.72, 1.2, 0.06], [0.03, 0.5, 0.03], M["steel"])] + fridge_door_details())])
    put("KitchenTable", "table", [5, 0, 13.5], 0)
    for i, (x, z, yaw) in enumerate([(4.4, 12.7, 0), (5.6, 12.7, 0), (4.4, 14.3, 180), (5.6, 14.3, 180)]):
        put("Chair%d" % i, "chair", [x, 0, z], yaw)
    cake = empty("Cake", [5, 0.73, 13.5], children=[
        shape("Plate", [0, 0.01, 0], [0.42, 0.01, 0.42], M["white"], "cylinder"),
        shape("Sponge", [0, 0.1, 0], [0.32, 0.09, 0.32], mat("#f3d9a4"), "cylinder"),
        shape("Icing", [0, 0.19, 0], [0.33, 0.02, 0.33], M["pink"], "cylinder"),
        shape("Candle", [0, 0.26, 0], [0.03, 0.06, 0.03], M["yellow"], "cylinder"),
        shape("Flame", [0, 0.34, 0], [0.03, 0.05, 0.03],
              mat("#ffb347", emission=[1, 0.6, 0.2, 1]), "sphere", shadows=False)])
    add(f, cake)
    P["Cake"] = cake
    # Bedroom.
    put("Bed", "bed", [27.5, 0, 17.7], 180)
    put("Wardrobe", "wardrobe", [21.0, 0, 19.6], 180)
    add(f, box("BedRug", [26.0, 0.005, 14.8], [3.0, 0.01, 2.0], "rug_bed", collider=False))
    add(f, box("Nightstand", [25.9, 0.25, 19.5], [0.5, 0.5, 0.45], "wood_mid"),
        box("NightstandTop", [25.9, 0.51, 19.5], [0.5, 0.02, 0.45], "wood_mid", "Ground"))
    shoes = empty("Shoes", [22.2, 0, 18.8], children=[
        shape("ShoeL", [-0.1, 0.05, 0], [0.11, 0.09, 0.26], M["red"], "box"),
        shape("ShoeR", [0.1, 0.05, 0.03], [0.11, 0.09, 0.26], M["red"], "box")])
    add(f, shoes)
    P["Shoes"] = shoes
    # Bathroom.
    put("Bathtub", "bath", [19.5, 0, 17.8])
    put("Toilet", "toilet", [15.0, 0, 19.5], 180)
    put("Basin", "basin", [17.0, 0, 19.7], 180)
    # Study.
    put("Desk", "desk", [27.0, 0, 9.4], 180)
    put("StudyChair", "chair", [27.0, 0, 8.5], 180)
    put("StudyShelf", "shelf", [29.7, 0, 4.0], -90)
    # Hallway: a console and a coat rack.
    add(f, box("Console", [13.6, 0.4, 8.0], [0.5, 0.8, 1.2], "wood_dark"),
        box("ConsoleTop", [13.6, 0.81, 8.0], [0.5, 0.02, 1.2], "wood_dark", "Ground"),
        box("HallRug", [11.5, 0.005, 10.0], [1.6, 0.01, 6.0], "rug_living", collider=False))
    # Garage.
    put("Car", "car", [3.4, 0, 4.6])
    put("GarageShelfA", "garage_shelf", [0.35, 0, 5.5], 90)
    put("GarageShelfB", "garage_shelf", [7.0, 0, 8.6], 180)
    spill = box("ChemicalSpill", [6.8, 0.01, 2.2], [1.4, 0.01, 1.0], "acid", collider=False, static=False,
                prim="cylinder", shadows=False)
    add(f, spill)
    P["ChemicalSpill"] = spill
    return f


def build_garden(P, T):
    g = empty("Garden")
    grass = mat("#ffffff", "grass", [8, 8])
    # Grass around the pool hole (x 17..25, z 25..30); everything else at y -0.02.
    for i, (x0, z0, x1, z1) in enumerate([(-4, -6, 34, 25), (-4, 25, 17, 30), (25, 25, 34, 30), (-4, 30, 34, 36)]):
        add(g, box("Grass%d" % i, [(x0 + x1) / 2, -0.07, (z0 + z1) / 2], [x1 - x0, 0.1, z1 - z0], grass,
                   "Ground"))
    # Patio and paths.
    add(g, box("Patio", [12, -0.01, 21.6], [8, 0.04, 3.2], "stone", "Ground"),
        box("FrontPath", [11.65, -0.01, -3], [1.8, 0.04, 6], "stone", "Ground"),
        box("Driveway", [4, -0.01, -3], [5.5, 0.04, 6], "concrete", "Ground"))
    # Pool: water surface, a floor on the Water layer (swimming, not ground), tiled sides, a step.
    pool = empty("Pool")
    add(pool,
        box("PoolFloor", [21, -0.5, 27.5], [8, 0.1, 5], "tile_pool", "Water"),
        box("PoolSideS", [21, -0.23, 25.05], [8, 0.46, 0.1], "tile_pool"),
        box("PoolSideN", [21, -0.23, 29.95], [8, 0.46, 0.1], "tile_pool"),
        box("PoolSideW", [17.05, -0.23, 27.5], [0.1, 0.46, 5], "tile_pool"),
        box("PoolSideE", [24.95, -0.23, 27.5], [0.1, 0.46, 5], "tile_pool"),
        box("PoolStep", [17.5, -0.32, 27.5], [0.8, 0.2, 1.6], "tile_pool", "Ground"),
        box("Coping", [21, 0.0, 24.9], [8.4, 0.06, 0.3], "stone", "Ground"),
        box("CopingN", [21, 0.0, 30.1], [8.4, 0.06, 0.3], "stone", "Ground"),
        box("CopingE", [25.1, 0.0, 27.5], [0.3, 0.06, 4.9], "stone", "Ground"),
        box("CopingW", [16.9, 0.0, 26.9], [0.3, 0.06, 3.7], "stone", "Ground"))
    water = obj("Water", [21, -0.16, 27.5], None, [7.9, 0.02, 4.9], [mr("water", shadows=False)], layer="Water")
    water_zone = obj("WaterZone", [21, -0.3, 27.5], None, [7.9, 0.4, 4.9],
                     [{"type": "BoxCollider", "isTrigger": True}], layer="Water")
    add(pool, water, water_zone)
    P["Water"] = water
    add(g, pool)
    # Shed with a wooden door (x 1..5, z 29..33).
    shed = empty("Shed")
    add(shed,
        box("ShedFloor", [3, 0.02, 31], [4, 0.06, 4], "wood_light", "Ground"),
        box("ShedBack", [3, 1.1, 33], [4.1, 2.2, 0.1], "wood_mid"),
        box("ShedWest", [1, 1.1, 31], [0.1, 2.2, 4], "wood_mid"),
        box("ShedEast", [5, 1.1, 31], [0.1, 2.2, 4], "wood_mid"),
        box("ShedFrontL", [1.8, 1.1, 29], [1.6, 2.2, 0.1], "wood_mid"),
        box("ShedFrontR", [4.3, 1.1, 29], [1.4, 2.2, 0.1], "wood_mid"),
        box("ShedLintel", [3.1, 2.1, 29], [1.0, 0.2, 0.1], "wood_mid"),
        box("ShedRoof", [3, 2.35, 31], [4.6, 0.12, 4.6], "roof", rot=[-8, 0, 0]),
        box("Workbench", [3, 0.45, 32.5], [2.2, 0.9, 0.6], "wood_dark"),
        box("WorkbenchTop", [3, 0.91, 32.5], [2.2, 0.02, 0.6], "wood_dark", "Ground"))
    add(g, shed)
    P["Shed"] = shed
    # Beds, bushes, trees, fence.
    for i, (x, z, yaw) in enumerate([(24.5, 20.9, 0), (28.5, 20.9, 0), (6.5, 35.0, 0), (14, 35.0, 0),
                                     (33.0, 28, 90)]):
        add(g, use(T["flower_bed"], "FlowerBed%d" % i, [x, 0, z], [0, yaw, 0]))
    for i, (x, z, s) in enumerate([(-2.5, 22, 1.0), (8.5, 30, 0.8), (31.5, 34, 1.2), (16, 33.5, 0.9),
                                   (-2.5, -4, 0.8), (25, -4.5, 1.0)]):
        add(g, use(T["bush"], "Bush%d" % i, [x, 0, z], scale=[s, s, s]))
    for i, (x, z) in enumerate([(-1.5, 33.5), (31, 23.5), (-2.5, 10), (32.5, 5)]):
        add(g, use(T["tree"], "Tree%d" % i, [x, 0, z]))
    fence = empty("Fence")
    for i, (c, s) in enumerate([([15, 0.45, 36], [38, 0.9, 0.1]), ([-4, 0.45, 15], [0.1, 0.9, 42]),
                                ([34, 0.45, 15], [0.1, 0.9, 42]), ([-0.4, 0.45, -6], [7.2, 0.9, 0.1]),
                                ([23.3, 0.45, -6], [21.4, 0.9, 0.1])]):
        add(fence, box("Fence%d" % i, c, s, "fence"))
    add(g, fence)
    # Patio things: treadmill, toy-truck box; the cage by the east fence.
    add(g, use(T["treadmill"], "Treadmill", [14.6, 0, 21.8], [0, 0, 0]))
    P["Treadmill"] = g["children"][-1]
    add(g, use(T["cage"], "Cage", [28.5, 0, 31.5], [0, 180, 0]))
    P["Cage"] = g["children"][-1]
    # The toy-truck box: a crate with a small wooden door in front (a tuck-box Door: opening it
    # drops the toy truck's tailgate and ends the level). Its triggers are shown only by the
    # level made for it. The box's own animator swings the whole door assembly ("Door").
    truck = empty("ToyTruck", [0, 0.63, 0], comps=[
        {"type": "Animator", "controller": "door_swing", "enabled": False}], children=[
        shape("Cab", [0.15, 0.08, 0], [0.14, 0.12, 0.16], M["yellow"]),
        shape("Bed", [-0.06, 0.06, 0], [0.28, 0.07, 0.18], M["red"]),
        shape("WheelF", [0.15, 0.02, 0], [0.06, 0.2, 0.06], M["tyre"], "cylinder", [90, 0, 0]),
        shape("WheelB", [-0.1, 0.02, 0], [0.06, 0.2, 0.06], M["tyre"], "cylinder", [90, 0, 0]),
        empty("Door", [-0.2, 0.03, 0.09], children=[
            shape("Tailgate", [0, 0.04, 0], [0.02, 0.08, 0.18], M["red"])])])
    tuck_door, tuck_triggers = door("Door", [-0.45, 0, 0.37], 0, 0.9, 0.56, "wood_mid", WOODEN, [0, -95, 0],
                                    thick=0.03, trigger_depth=0.6, frame=False, triggers_active=False,
                                    doorway=False, Tuckbox=True, Tuck=r(truck))
    truck_box = empty("ToyTruckBox", [7.0, 0, 22.2], [0, 20, 0], comps=[
        {"type": "Animator", "controller": "door_swing", "enabled": False}], children=[
        box("Crate", [0, 0.3, 0], [0.9, 0.6, 0.7], "wood_light"),
        box("CrateTop", [0, 0.61, 0], [0.9, 0.02, 0.7], "wood_light", "Ground"),
        tuck_door, truck])
    P["ToyTruck"] = truck
    P["TuckBoxDoorTriggers"] = tuck_triggers
    P["AllDoorTriggers"].extend(tuck_triggers)
    add(g, truck_box)
    P["ToyTruckBox"] = truck_box
    # Garden table and umbrella on the patio.
    add(g, use(T["table"], "PatioTable", [10, 0, 22], [0, 90, 0]))
    return g

