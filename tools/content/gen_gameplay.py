#!/usr/bin/env python3
"""Writes the Gameplay scene and its templates from the compact description below.

    python3 tools/content/gen_gameplay.py            # from the repository root

Output (deterministic: same tree in, same bytes out):
    content/scenes/Gameplay.json
    content/templates/characters/*.json, props/*.json, ui/*.json

Game components (GameplayHandler, UIManager, MovementController, ...) are written only when
their type is registered somewhere under src/ (HB_TYPE), and only with the fields registered
for them, so the scene loads on any state of the code; the script prints what it left out.
"""

import json
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")

# --------------------------------------------------------------------------------------------
# What the code registers: type -> set of field and method names.


def scan_registry():
    reg = {}
    pat_type = re.compile(r"HB_TYPE\((\w+)\)\s*\{")
    pat_item = re.compile(r"t\.(field|method)\(\"(\w+)\"")
    for base in ("src",):
        for dirpath, _, files in os.walk(os.path.join(ROOT, base)):
            for f in sorted(files):
                if not f.endswith(".cpp"):
                    continue
                text = open(os.path.join(dirpath, f), encoding="utf-8", errors="replace").read()
                for m in pat_type.finditer(text):
                    name = m.group(1)
                    body_start = m.end()
                    depth, i = 1, body_start
                    while i < len(text) and depth:
                        depth += {"{": 1, "}": -1}.get(text[i], 0)
                        i += 1
                    items = reg.setdefault(name, set())
                    for im in pat_item.finditer(text[body_start:i]):
                        items.add(im.group(2))
                    for bm in re.finditer(r"t\.base\(\"(\w+)\"\)", text[body_start:i]):
                        items.add("@base:" + bm.group(1))
    return reg


REG = scan_registry()
DROPPED = []


def has_type(t):
    return t in REG


def type_fields(t):
    seen, out, todo = set(), set(), [t]
    while todo:
        x = todo.pop()
        if x in seen or x not in REG:
            continue
        seen.add(x)
        for it in REG[x]:
            if it.startswith("@base:"):
                todo.append(it[6:])
            else:
                out.add(it)
    return out


def game(type_name, **fields):
    """A component of a game type, trimmed to what the code registers (None when absent)."""
    if not has_type(type_name):
        DROPPED.append(type_name)
        return None
    known = type_fields(type_name)
    c = {"type": type_name}
    for k, v in fields.items():
        if k in known:
            c[k] = v
        else:
            DROPPED.append(type_name + "." + k)
    return c


def game_ready(*types):
    return all(has_type(t) for t in types)


# --------------------------------------------------------------------------------------------
# Object helpers.

LAYER = {"Default": 0, "TransparentFX": 1, "Ignore Raycast": 2, "Water": 4, "UI": 5,
         "Ground": 8, "Player": 9, "Opponent": 10, "Interactable": 11}


def mask(*names):
    v = 0
    for n in names:
        v |= 1 << LAYER[n]
    return v


class Ids:
    def __init__(self):
        self.n = 0

    def next(self):
        self.n += 1
        return self.n


IDS = Ids()


def r(o):
    """A reference to an object dict (or None)."""
    if o is None:
        return None
    return {"ref": o["id"]}


def rl(objs):
    return [r(o) for o in objs if o is not None]


def rnd(v):
    if isinstance(v, float):
        v = round(v, 4)
        if v == int(v):
            return int(v)
    return v


def vec(v):
    return [rnd(float(x)) for x in v]


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, layer=None, tag=None,
        active=None, ids=None):
    o = {"id": (ids or IDS).next(), "name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None and any(abs(x) > 1e-9 for x in pos):
        o["position"] = vec(pos)
    if rot is not None and any(abs(x) > 1e-9 for x in rot):
        o["rotation"] = vec(rot)
    if scale is not None and any(abs(x - 1) > 1e-9 for x in scale):
        o["scale"] = vec(scale)
    comps = [c for c in (comps or []) if c is not None]
    if comps:
        o["components"] = comps
    if children:
        o["children"] = [c for c in children if c is not None]
    return o


def add(parent, *kids):
    parent.setdefault("children", []).extend(k for k in kids if k is not None)
    return parent


# Materials: a small palette reused everywhere, so static batches stay few.
def mat(color, tex=None, tiling=None, transparent=False, unlit=False, emission=None):
    m = {"color": color}
    if tex:
        m["mainTexture"] = tex
    if tiling:
        m["tiling"] = vec(tiling)
    if transparent:
        m["transparent"] = True
    if unlit:
        m["unlit"] = True
    if emission:
        m["emission"] = emission
    return m


M = {
    "wall": mat("#f1e4cf"),
    "wall_bath": mat("#dcecef"),
    "trim": mat("#fbf6ee"),
    "wood_dark": mat("#7a5232"),
    "wood_mid": mat("#a8733f"),
    "wood_light": mat("#d2a672"),
    "sofa": mat("#c8553d"),
    "cushion": mat("#f0b35e"),
    "linen": mat("#f6ecd8"),
    "blanket": mat("#5b8fb9"),
    "white": mat("#f7f5f0"),
    "steel": mat("#a3a9ae"),
    "dark": mat("#2e2b2c"),
    "screen": mat("#1d2733", emission=[0.05, 0.08, 0.12, 1]),
    "leaf": mat("#5a9e4b"),
    "leaf_dark": mat("#3f7a39"),
    "soil": mat("#6b4a32"),
    "red": mat("#d94f4f"),
    "yellow": mat("#f5c542"),
    "pink": mat("#ef7aa0"),
    "blue": mat("#4a78c2"),
    "orange": mat("#ee8d3a"),
    "stone": mat("#d9cbb5", "floor_tiles", [6, 2]),
    "concrete": mat("#b9b3aa", "wall_plaster", [3, 3]),
    "fence": mat("#e8dcc6"),
    "roof": mat("#9c4a3a"),
    "tile_pool": mat("#8fd3e8", "floor_tiles", [4, 2]),
    "glass": mat([0.75, 0.9, 1.0, 0.32], transparent=True),
    "water": mat([0.30, 0.68, 0.88, 0.62], "wall_plaster", [3, 2], transparent=True),
    "acid": mat([0.55, 0.95, 0.2, 0.7], transparent=True, emission=[0.1, 0.3, 0.0, 1]),
    "rug_living": mat("#ffb08a", "carpet", [3, 2]),
    "rug_bed": mat("#ffe6c0", "carpet", [2, 2]),
    "marker": mat("#ffd23f", emission=[0.9, 0.65, 0.1, 1]),
    "marker_glow": mat([1.0, 0.85, 0.3, 0.28], transparent=True, unlit=True),
    "cone": mat([1.0, 0.92, 0.25, 0.30], transparent=True, unlit=True),
    "shadow": mat([0.0, 0.0, 0.0, 0.16], transparent=True, unlit=True),
    "cheese": mat("#f7c948"),
    "car": mat("#3f7cac"),
    "tyre": mat("#26262a"),
    "book1": mat("#b0413e"),
    "book2": mat("#3b6e8f"),
    "book3": mat("#e0a43a"),
}


# Colours big enough to earn a static batch of their own; every other untextured static mesh is
# drawn with the instanced dynamic meshes instead, which share one draw per primitive whatever
# their colour.
STRUCTURAL = {"wall", "trim", "wood_dark", "wood_mid", "wood_light", "white", "steel", "leaf", "fence"}


def mr(m, prim="box", static=False, shadows=True):
    md = M[m] if isinstance(m, str) else m
    if static and isinstance(m, str) and m not in STRUCTURAL and "mainTexture" not in md:
        static = False
    c = {"type": "MeshRenderer", "primitive": prim, "material": md}
    if static:
        c["isStatic"] = True
    if not shadows:
        c["castShadows"] = False
    return c


def box(name, center, size, m, layer=None, collider=True, static=True, rot=None, prim="box",
        shadows=True, trigger=False, ids=None):
    comps = [mr(m, prim, static, shadows)]
    if collider:
        bc = {"type": "BoxCollider"}
        if trigger:
            bc["isTrigger"] = True
        comps.append(bc)
    return obj(name, center, rot, size, comps, layer=layer, ids=ids)


def shape(name, pos, size, m, prim="box", rot=None, static=False, shadows=True, ids=None,
          children=None):
    """A mesh without collider (character parts, decorations)."""
    return obj(name, pos, rot, size, [mr(m, prim, static, shadows)], children, ids=ids)


def empty(name, pos=None, rot=None, children=None, comps=None, active=None, ids=None, layer=None):
    return obj(name, pos, rot, None, comps, children, active=active, ids=ids, layer=layer)


# --------------------------------------------------------------------------------------------
# Templates: written to content/templates/<path>.json; uses refer to them by path.

TEMPLATES = {}


def template(path, root):
    TEMPLATES[path] = {"object": root}
    return "templates/" + path + ".json"


def use(tpl, name, pos=None, rot=None, comps=None, children=None, overrides=None, active=None,
        layer=None, tag=None, scale=None):
    o = obj(name, pos, rot, scale, comps, children, layer=layer, tag=tag, active=active)
    o["template"] = tpl
    if overrides:
        o["overrides"] = overrides
    return o


# ---- furniture and props (local space; +Z is the front) ------------------------------------


def prop_templates():
    T = {}

    def tpl(name, kids, comps=None):
        ids = Ids()
        root = obj(name, comps=comps, children=[], ids=ids)
        for k in kids:
            k(root, ids)
        T[name] = template("props/" + name, root)

    def b(name, c, s, m, layer=None, collider=True, prim="box", rot=None, static=True):
        return lambda root, ids: add(root, box(name, c, s, m, layer, collider, static, rot, prim,
                                               ids=ids))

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
    ])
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
    tpl("table", legs + [b("Top", [0, 0.71, 0], [1.6, 0.04, 0.9], "wood_light", "Ground")])
    tpl("chair", [
        b("Seat", [0, 0.45, 0], [0.45, 0.05, 0.45], "wood_mid", "Ground"),
        b("Base", [0, 0.21, 0], [0.38, 0.42, 0.38], "wood_dark"),
        b("Back", [0, 0.75, -0.2], [0.45, 0.55, 0.05], "wood_mid"),
    ])
    # Kitchen counter run: cabinets, worktop (standable), sink, hob.
    tpl("counter", [
        b("Cabinets", [0, 0.43, 0], [3.0, 0.86, 0.6], "white"),
        b("Worktop", [0, 0.88, 0], [3.1, 0.04, 0.65], "wood_light", "Ground"),
        b("Sink", [-0.7, 0.905, 0.02], [0.5, 0.02, 0.4], "steel", collider=False),
        b("Hob", [0.8, 0.905, 0.02], [0.6, 0.02, 0.45], "dark", collider=False),
        b("Splash", [0, 1.2, -0.3], [3.1, 0.6, 0.03], "trim", collider=False),
        b("Stool", [1.9, 0.25, 0.4], [0.4, 0.5, 0.4], "wood_mid"),
        b("StoolTop", [1.9, 0.51, 0.4], [0.4, 0.02, 0.4], "wood_mid", "Ground"),
    ])
    # Bed: frame, mattress (standable), pillow, blanket, headboard. 1.6 × 2.1 m; the cat can
    # hide under it (0.3 m clearance between the legs).
    bl = [b("Leg%d" % i, [x, 0.15, z], [0.08, 0.3, 0.08], "wood_dark")
          for i, (x, z) in enumerate([(-0.75, -1.0), (0.75, -1.0), (-0.75, 1.0), (0.75, 1.0)])]
    tpl("bed", bl + [
        b("Frame", [0, 0.36, 0], [1.6, 0.12, 2.1], "wood_dark"),
        b("Mattress", [0, 0.5, 0.05], [1.5, 0.16, 1.95], "linen", "Ground"),
        b("Blanket", [0, 0.59, 0.35], [1.54, 0.04, 1.3], "blanket", collider=False),
        b("Pillow", [0, 0.63, -0.7], [1.0, 0.12, 0.4], "white", collider=False),
        b("Headboard", [0, 0.7, -1.02], [1.6, 1.0, 0.08], "wood_dark"),
    ])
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
    ])
    tpl("toilet", [
        b("Bowl", [0, 0.2, 0.1], [0.4, 0.4, 0.5], "white"),
        b("Tank", [0, 0.6, -0.15], [0.42, 0.45, 0.18], "white"),
    ])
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
    ], None)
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
    T["_ids"] = None
    del T["_ids"]
    return T


# ---- doors: a hinge at one jamb, the leaf hanging from it -----------------------------------


def door(name, hinge_pos, yaw, width, height, m, open_angle=0, trigger_depth=1.2, thick=0.05,
         with_trigger=True, collider=False, slide=0.0):
    """A door object: its root at the hinge, the leaf along local +X. open_angle turns the leaf
    about the hinge (negative opens into the room on the -Z side); slide moves it along +X."""
    leaf = obj("Leaf", [width / 2 + slide, height / 2, 0], None, [width, height, thick],
               [mr(m)] + ([{"type": "BoxCollider"}] if collider else []))
    hinge = obj("Hinge", rot=[0, open_angle, 0], children=[leaf])
    kids = [hinge]
    trig = None
    if with_trigger:
        trig = obj("Trigger", [width / 2, 1.0, 0], None, [width, 2.0, trigger_depth],
                   [{"type": "BoxCollider", "isTrigger": True}], layer="Interactable")
        kids.append(trig)
    d = obj(name, hinge_pos, [0, yaw, 0], None, None, kids)
    return d, trig


# ---- characters ---------------------------------------------------------------------------

SKIN_PATHS = ["Body/Torso", "Body/Chest", "Body/Head/Skull", "Body/Tail/Mesh",
              "Body/LegFL/Mesh", "Body/LegFR/Mesh", "Body/LegBL/Mesh", "Body/LegBR/Mesh"]
SKINS = ["cat_tabby", "cat_black", "cat_white", "cat_ginger", "cat_calico", "cat_grey"]


def fur(skin):
    return mat("#ffffff", skin, [2, 2])


def cat_template():
    ids = Ids()

    def s(name, pos, size, m, prim="sphere", rot=None, children=None):
        return shape(name, pos, size, m, prim, rot, ids=ids, children=children)

    def e(name, pos=None, rot=None, children=None, active=None):
        return empty(name, pos, rot, children, active=active, ids=ids)

    f = fur("cat_tabby")
    eye = mat("#2f6b3a", emission=[0.02, 0.06, 0.02, 1])
    pink = mat("#f29ca3")
    # Items on the model: item 0 is "none"; the customisation screen shows one of each slot.
    glasses = e("Glasses", [0, 0.03, 0.1], children=[
        e("Item1", children=[s("LensL", [-0.055, 0, 0.02], [0.07, 0.07, 0.02], M["dark"], "cylinder", [90, 0, 0]),
                             s("LensR", [0.055, 0, 0.02], [0.07, 0.07, 0.02], M["dark"], "cylinder", [90, 0, 0]),
                             s("Bridge", [0, 0.01, 0.02], [0.05, 0.012, 0.012], M["dark"], "box")], active=False),
        e("Item2", children=[s("LensL", [-0.055, 0, 0.02], [0.08, 0.06, 0.02], M["red"], "box"),
                             s("LensR", [0.055, 0, 0.02], [0.08, 0.06, 0.02], M["red"], "box")], active=False)])
    hat = e("Hat", [0, 0.13, -0.01], children=[
        e("Item1", children=[s("Brim", [0, 0, 0], [0.26, 0.015, 0.26], M["blue"], "cylinder"),
                             s("Crown", [0, 0.06, 0], [0.16, 0.06, 0.16], M["blue"], "cylinder")], active=False),
        e("Item2", children=[s("Party", [0, 0.09, 0], [0.12, 0.2, 0.12], M["pink"], "cone")], active=False)])
    mouth = e("Mouth", [0, -0.07, 0.16])  # carried things are parented here
    head = e("Head", [0, 0.12, 0.3], children=[
        s("Skull", [0, 0, 0], [0.27, 0.24, 0.24], f),
        s("Muzzle", [0, -0.04, 0.1], [0.13, 0.08, 0.08], M["linen"]),
        s("Nose", [0, -0.01, 0.14], [0.035, 0.025, 0.02], pink),
        e("EyeL", [-0.06, 0.03, 0.1], children=[s("Ball", [0, 0, 0], [0.055, 0.06, 0.03], eye)]),
        e("EyeR", [0.06, 0.03, 0.1], children=[s("Ball", [0, 0, 0], [0.055, 0.06, 0.03], eye)]),
        e("EarL", [-0.075, 0.1, -0.01], [0, 0, 12], children=[s("Mesh", [0, 0.04, 0], [0.08, 0.09, 0.04], f, "cone")]),
        e("EarR", [0.075, 0.1, -0.01], [0, 0, -12], children=[s("Mesh", [0, 0.04, 0], [0.08, 0.09, 0.04], f, "cone")]),
        glasses, hat, mouth])
    collar = e("Collar", [0, 0.02, 0.22], [-20, 0, 0], children=[
        e("Item1", children=[s("Band", [0, 0, 0], [0.2, 0.012, 0.2], M["red"], "cylinder"),
                             s("Bell", [0, -0.03, 0.1], [0.035, 0.035, 0.035], M["yellow"])], active=False),
        e("Item2", children=[s("Band", [0, 0, 0], [0.2, 0.012, 0.2], M["blue"], "cylinder"),
                             s("Tag", [0, -0.03, 0.1], [0.04, 0.04, 0.01], M["steel"], "cylinder", [90, 0, 0])],
          active=False)])

    def leg(name, x, z):
        return e(name, [x, -0.04, z], children=[s("Mesh", [0, -0.1, 0], [0.075, 0.12, 0.075], f, "capsule")])

    tail = e("Tail", [0, 0.04, -0.27], [-35, 0, 0], children=[
        s("Mesh", [0, 0.16, 0], [0.05, 0.17, 0.05], f, "capsule")])
    body = e("Body", [0, 0.26, 0], children=[
        s("Torso", [0, 0, -0.02], [0.26, 0.24, 0.52], f),
        s("Chest", [0, 0.0, 0.14], [0.22, 0.22, 0.24], f),
        s("Belly", [0, -0.05, 0.02], [0.17, 0.12, 0.36], M["linen"]),
        head, collar, tail,
        leg("LegFL", -0.07, 0.16), leg("LegFR", 0.07, 0.16),
        leg("LegBL", -0.08, -0.18), leg("LegBR", 0.08, -0.18)])
    root = obj("Cat", comps=[{"type": "Animator", "controller": "cat"}], tag="Player", layer="Player",
               ids=ids, children=[
                   body,
                   e("GroundCheck", [0, 0.03, 0]),
                   e("RaycastOrigin", [0, 0.22, 0.3]),
                   shape("Shadow", [0, 0.012, 0], [0.34, 0.005, 0.5], M["shadow"], "cylinder", ids=ids,
                         shadows=False),
                   e("Presence", [0, 0.25, 0]),
                   e("DropPoint", [0, 0.05, 0.45]),
                   e("GuidanceArrow", [0, 0.03, 0], children=[
                       shape("Arrow", [0, 0, 0.55], [0.14, 0.01, 0.2], M["marker"], "cone", [90, 0, 0], ids=ids,
                             shadows=False)]),
               ])
    return template("characters/cat", root)


def biped_template(tname, rootname, cloth, skin, hair, extra, height=1.0, apron=None, controller="maid"):
    """A person of primitives about 1.7 m tall × HEIGHT; faces +Z."""
    ids = Ids()
    h = height

    def s(name, pos, size, m, prim="sphere", rot=None, children=None):
        return shape(name, [p * h for p in pos], [q * h for q in size], m, prim, rot, ids=ids,
                     children=children)

    def e(name, pos=None, rot=None, children=None):
        return empty(name, [p * h for p in pos] if pos else None, rot, children, ids=ids)

    eye = mat("#2b2320")
    head_kids = [s("Skull", [0, 0.12, 0], [0.24, 0.27, 0.24], skin),
                 s("Nose", [0, 0.1, 0.12], [0.04, 0.05, 0.04], skin),
                 e("EyeL", [-0.05, 0.14, 0.11], children=[s("Ball", [0, 0, 0], [0.035, 0.04, 0.02], eye)]),
                 e("EyeR", [0.05, 0.14, 0.11], children=[s("Ball", [0, 0, 0], [0.035, 0.04, 0.02], eye)])]
    head_kids += [s(n, p, sz, hair if m is None else m, pr, rot) for (n, p, sz, m, pr, rot) in extra]
    head = e("Head", [0, 0.52, 0], children=head_kids)

    def arm(name, x):
        return e(name, [x, 0.42, 0], children=[
            s("Sleeve", [0, -0.16, 0], [0.1, 0.18, 0.1], cloth, "capsule"),
            s("Hand", [0, -0.36, 0], [0.08, 0.08, 0.08], skin)])

    def leg(name, x):
        return e(name, [x, -0.02, 0], children=[
            s("Mesh", [0, -0.38, 0], [0.11, 0.4, 0.11], M["dark"] if apron else cloth, "capsule"),
            s("Shoe", [0, -0.8, 0.04], [0.11, 0.07, 0.2], M["dark"], "box")])

    torso = [s("Torso", [0, 0.22, 0], [0.36, 0.32, 0.22], cloth, "capsule")]
    if apron:
        torso += [s("Skirt", [0, 0.0, 0], [0.5, 0.42, 0.5], cloth, "cone"),
                  s("Apron", [0, 0.1, 0.12], [0.26, 0.36, 0.02], apron, "box")]
    else:
        torso += [s("Hips", [0, 0.02, 0], [0.34, 0.18, 0.22], M["dark"], "box")]
    body = e("Body", [0, 0.85, 0], children=torso + [head, arm("ArmL", -0.22), arm("ArmR", 0.22),
                                                      leg("LegL", -0.09), leg("LegR", 0.09)])
    kids = [body,
            e("GroundCheck", [0, 0.03, 0]),
            e("RaycastOrigin", [0, 0.9, 0.3]),
            shape("Shadow", [0, 0.012, 0], [0.7 * h, 0.005, 0.7 * h], M["shadow"], "cylinder", ids=ids,
                  shadows=False),
            e("Presence", [0, 0.9, 0]),
            e("DropPoint", [0, 0.1, 0.5])]
    root = obj(rootname, comps=[{"type": "Animator", "controller": controller}], ids=ids, children=kids)
    return template("characters/" + tname, root)


def task_marker_template():
    ids = Ids()
    root = obj("TaskMarker", ids=ids, children=[
        shape("Ring", [0, 0.02, 0], [1.0, 0.01, 1.0], M["marker"], "cylinder", ids=ids, shadows=False),
        shape("Beam", [0, 1.2, 0], [0.5, 1.2, 0.5], M["marker_glow"], "cylinder", ids=ids, shadows=False),
        shape("Gem", [0, 1.7, 0], [0.25, 0.25, 0.25], M["marker"], "box", [45, 0, 45], ids=ids),
    ])
    return template("props/task_marker", root)


# ---- UI widgets -----------------------------------------------------------------------------


def rt(amin, amax, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": vec(amin), "anchorMax": vec(amax), "pivot": vec(pivot),
            "anchoredPosition": vec(pos), "sizeDelta": vec(size)}


def fill_rt():
    return rt((0, 0), (1, 1), size=(0, 0))


def ui(name, rect, comps=None, children=None, active=None):
    return obj(name, comps=[rect] + (comps or []), children=children, layer="UI", active=active)


def image(color, sprite=None, raycast=True, fill=None, amount=None):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    if fill:
        c["fillMethod"] = fill
    if amount is not None:
        c["fillAmount"] = amount
    return c


def text(t, size=40, color="#3a2a1e", align="middleCenter", bold=False):
    c = {"type": "Text", "text": t, "fontSize": size, "alignment": align, "color": color,
         "raycastTarget": False}
    if bold:
        c["bold"] = True
    return c


def label(name, rect, t, size=40, color="#3a2a1e", align="middleCenter", bold=False, active=None):
    return ui(name, rect, [text(t, size, color, align, bold)], active=active)


BUTTON_TPL = None


def ui_templates():
    global BUTTON_TPL
    ids = Ids()
    root = obj("Button", layer="UI", ids=ids, comps=[
        rt((0.5, 0.5), (0.5, 0.5), size=(420, 120)),
        image("#f2a541", "rounded"),
        {"type": "Button", "pressedColor": [0.85, 0.78, 0.7, 1]}],
        children=[obj("Label", layer="UI", ids=ids, comps=[
            fill_rt(), text("Button", 48, "#ffffff", bold=True)])])
    BUTTON_TPL = template("ui/button", root)


def call(target, method, typ=None, arg=None):
    c = {"target": r(target), "method": method}
    if typ:
        c["type"] = typ
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, rect, caption, calls, color="#f2a541", size=48, active=None, text_color="#ffffff"):
    calls = [c for c in calls if c is not None and c["target"] is not None]
    comps = [rect, {"type": "Image", "color": color}]
    if calls:
        comps.append({"type": "Button", "onClick": calls})
    return use(BUTTON_TPL, name, comps=comps, active=active, layer="UI",
               overrides={"Label": {"components": [{"type": "Text", "text": caption, "fontSize": size,
                                                     "color": text_color}]}})


# --------------------------------------------------------------------------------------------
# The house. x runs east 0..30, z north 0..20, floors at y = 0; the garden lies north of the
# house (z 20..36), a front path south of it. docs/house.md has the map.

WALL_H = 2.5
WALL_T = 0.15
DOOR_W = 1.1
DOOR_H = 2.1

ROOMS = {
    # name: (x0, z0, x1, z1, floor material)
    "Garage": (0, 0, 9, 9, mat("#c9c2b6", "wall_plaster", [4, 4])),
    "Kitchen": (0, 9, 9, 20, mat("#efe6d8", "floor_tiles", [4.5, 5.5])),
    "Hallway": (9, 0, 14, 20, mat("#c99664", "floor_wood", [10, 40])),
    "LivingRoom": (14, 0, 24, 10, mat("#d4a06a", "floor_wood", [20, 20])),
    "Study": (24, 0, 30, 10, mat("#c99664", "floor_wood", [12, 20])),
    "Bathroom": (14, 10, 20, 20, mat("#d7eef2", "floor_tiles", [3, 5])),
    "Bedroom": (20, 10, 30, 20, mat("#d4a06a", "floor_wood", [20, 20])),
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
    return segs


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
    add(walls, box("Plinth_S", [15, 0.1, -0.1], [30.3, 0.2, 0.06], "trim", collider=False))
    add(walls, box("Plinth_N", [15, 0.1, 20.1], [30.3, 0.2, 0.06], "trim", collider=False))
    add(house, floors, walls)

    # Window glass and sill in the living room's south wall.
    add(walls, box("WindowGlass", [19, 1.45, 0], [2.0, 1.1, 0.03], "glass", static=False, collider=True),
        box("WindowSill", [19, 0.9, 0.1], [2.1, 0.05, 0.3], "trim", "Ground"))

    # Doors. Room doors stand open into their rooms; the main and garage doors are shut.
    doors = empty("Doors")
    triggers = []

    def room_door(nm, hinge, yaw, open_angle):
        d, t = door(nm, hinge, yaw, DOOR_W, DOOR_H, M["wood_mid"], open_angle)
        add(doors, d)
        triggers.append(t)
        P[nm] = d
        return d

    room_door("GarageHallDoor", [9, 0, 4.0], -90, -85)
    room_door("KitchenDoor", [9, 0, 14.0], -90, -85)
    room_door("LivingDoor", [14, 0, 4.0], -90, 85)
    room_door("BathroomDoor", [14, 0, 15.0], -90, 85)
    room_door("StudyDoor", [24, 0, 6.0], -90, 85)
    room_door("BedroomDoor", [21.5, 0, 10], 0, -85)
    md, mt = door("MainDoor", [11.0, 0, 0], 0, 1.3, 2.2, M["red"], 0, collider=True)
    add(md["children"][0], shape("Knob", [1.1, 1.0, 0.06], [0.08, 0.08, 0.08], M["yellow"]))
    gd, gt = door("GarageDoor", [1.5, 0, 0], 0, 5.0, 2.3, M["white"], 0, collider=True, thick=0.08)
    pd, pt = door("PatioDoor", [10.5, 0, 20], 0, 1.0, 2.2, M["glass"], 0, slide=0.95, thick=0.04)
    sd, st = door("ShedDoor", [2.6, 0, 29], 0, 1.0, 2.0, M["wood_dark"], -80)
    add(doors, md, gd, pd, sd)
    triggers += [mt, gt, pt, st]
    P.update(MainDoor=md, GarageDoor=gd, PatioDoor=pd, ShedDoor=sd)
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
                     shape("Handle", [-0.72, 1.2, 0.06], [0.03, 0.5, 0.03], M["steel"])])])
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
    truck_box = empty("ToyTruckBox", [7.0, 0, 22.2], [0, 20, 0], comps=[
        {"type": "Animator", "controller": "door_swing", "enabled": False}], children=[
        box("Crate", [0, 0.3, 0], [0.9, 0.6, 0.7], "wood_light"),
        box("CrateTop", [0, 0.61, 0], [0.9, 0.02, 0.7], "wood_light", "Ground"),
        empty("Door", [0.45, 0, 0.36], children=[
            box("Panel", [-0.45, 0.3, 0], [0.9, 0.56, 0.03], "wood_mid", collider=False, static=False)]),
        empty("ToyTruck", [0, 0.63, 0], children=[
            shape("Cab", [0.15, 0.08, 0], [0.14, 0.12, 0.16], M["yellow"]),
            shape("Bed", [-0.06, 0.06, 0], [0.28, 0.07, 0.18], M["red"]),
            shape("WheelF", [0.15, 0.02, 0], [0.06, 0.2, 0.06], M["tyre"], "cylinder", [90, 0, 0]),
            shape("WheelB", [-0.1, 0.02, 0], [0.06, 0.2, 0.06], M["tyre"], "cylinder", [90, 0, 0])])])
    add(g, truck_box)
    P["ToyTruckBox"] = truck_box
    # Garden table and umbrella on the patio.
    add(g, use(T["table"], "PatioTable", [10, 0, 22], [0, 90, 0]))
    return g


# --------------------------------------------------------------------------------------------
# HUD (reference pixels 1920 × 1080) and the touch controls.

DIM = [0.08, 0.05, 0.03, 0.62]
CARD = "#fff4e2"
INK = "#3a2a1e"
ACCENT = "#f2a541"
GREEN = "#5fb25a"
RED = "#d9604c"
BLUE = "#4d8ccf"


def ucall(P, method, arg=None):
    """A call to a UIManager operation (dropped while the type or method is not registered)."""
    if not (has_type("UIManager") and method in type_fields("UIManager")):
        DROPPED.append("UIManager." + method)
        return None
    return call(P["HUDCanvas"], method, "UIManager", arg)


def gcall(P, method, arg=None):
    if not (has_type("GameplayHandler") and method in type_fields("GameplayHandler")):
        DROPPED.append("GameplayHandler." + method)
        return None
    return call(P["GameplayHandler"], method, "GameplayHandler", arg)


def mcall(target, method):
    if not (has_type("MovementController") and method in type_fields("MovementController")):
        DROPPED.append("MovementController." + method)
        return None
    return call(target, method, "MovementController")


def card_panel(name, size, title, title_color=INK):
    """A full-screen dimmer with a centred card; returns (panel, card)."""
    card = ui("Card", rt((0.5, 0.5), (0.5, 0.5), size=size), [image(CARD)], [
        label("Title", rt((0, 1), (1, 1), (0.5, 1), (0, -30), (-60, 110)), title, 72, title_color,
              bold=True)])
    panel = ui(name, fill_rt(), [image(DIM)], [card], active=False)
    return panel, card


def build_hud(P):
    hud = obj("HUDCanvas", layer="UI", comps=[{"type": "Canvas", "sortOrder": 10}])
    P["HUDCanvas"] = hud
    click = lambda: ucall(P, "GenericBtnClick")

    def counter(name, x, icon_color, icon_sprite, value, field):
        t = label(field, rt((0, 0), (1, 1), pos=(45, 0), size=(-110, 0)), value, 54, "#ffffff",
                  "middleLeft", True)
        P[field] = t
        return ui(name, rt((0, 1), (0, 1), (0, 1), (x, -28), (250, 92)), [image([0.16, 0.11, 0.07, 0.72], "rounded")], [
            ui("Icon", rt((0, 0.5), (0, 0.5), (0, 0.5), (14, 0), (66, 66)), [image(icon_color, icon_sprite, False)]),
            t])

    coins = counter("CoinPanel", 28, "#ffcf3f", "circle", "0", "CoinText")
    gems = counter("GemPanel", 296, "#6fd3ff", "rounded", "0", "GemText")
    time_text = label("TimeText", rt((0, 0), (1, 1), pos=(30, 0), size=(-70, 0)), "00:00", 58, "#ffffff",
                      bold=True)
    P["TimeText"] = time_text
    timer = ui("TimePanel", rt((0.5, 1), (0.5, 1), (0.5, 1), (0, -28), (270, 96)),
               [image([0.16, 0.11, 0.07, 0.72], "rounded")], [
                   ui("Clock", rt((0, 0.5), (0, 0.5), (0, 0.5), (16, 0), (62, 62)), [image("#ffffff", "ring", False)]),
                   time_text])
    pause = button("PauseButton", rt((1, 1), (1, 1), (1, 1), (-28, -28), (112, 112)), "II",
                   [click(), ucall(P, "PauseBtn")], "#e07b39", 56)
    hint = button("HintButton", rt((1, 1), (1, 1), (1, 1), (-160, -28), (112, 112)), "?",
                  [click(), ucall(P, "OpenHintPanel")], BLUE, 64)
    P["HintBtn"] = hint

    # Objective: the instruction box (closable) and the small button that reopens it.
    obj_text = label("ObjectiveText", rt((0, 0), (1, 1), (0.5, 0.5), (0, -22), (-60, -76)),
                     "Get ready...", 38, INK, "upperLeft")
    P["GameplayObjectiveText"] = obj_text
    skip_btn = button("SkipBtn", rt((1, 1), (1, 1), (0.5, 0.5), (-8, -8), (76, 76)), "X",
                      [click(), ucall(P, "SkipBtnFun"), gcall(P, "OnTapToStartBtnClick")], RED, 40,
                      active=not game_ready("GameplayHandler"))
    P["SkipBtn"] = skip_btn
    objective_box = ui("Objectivepennel", fill_rt(), [image([1, 0.96, 0.89, 0.94])], [
        label("Heading", rt((0, 1), (1, 1), (0, 1), (30, -12), (-60, 48)), "OBJECTIVE", 30, "#b06a1c",
              "upperLeft", True),
        obj_text, skip_btn])
    P["Objectivepennel"] = objective_box
    info = button("InfoBtn", rt((0, 1), (0, 1), (0, 1), (0, 0), (96, 96)), "i",
                  [click(), ucall(P, "InstructionBtnFun")], BLUE, 56, active=False)
    P["InfoBtn"] = info
    objective = ui("GameplayObjectivePanel", rt((0, 1), (0, 1), (0, 1), (28, -140), (660, 240)), [],
                   [objective_box, info])
    P["GameplayObjectivePanel"] = objective

    def hint_text(name, t, y, color="#ffffff"):
        o = ui(name, rt((0.5, 0.5), (0.5, 0.5), pos=(0, y), size=(1100, 120)),
               [image([0.16, 0.11, 0.07, 0.75], "rounded", False)], [
                   label("Text", fill_rt(), t, 52, color, bold=True)], active=False)
        P[name] = o
        return o

    door_locked = hint_text("DoorLockedText", "The door is locked!", 180, "#ffd27a")
    jump_text = hint_text("JumpText", "Jump! Tap the jump button", 180)
    aggr = hint_text("AGGGRR_DoorLockedText", "Grrr... locked. Find another way!", 320, "#ffd27a")
    trig = hint_text("TriggerText", "Something happened nearby...", 320)
    start_text = label("StartObjectiveText", rt((0, 0), (1, 1), pos=(0, 30), size=(-80, -120)), "", 46, INK)
    P["StartObjectiveText"] = start_text
    start_panel = ui("StartObjectivePanel", rt((0.5, 0.5), (0.5, 0.5), size=(1000, 360)),
                     [image(CARD)], [
                         label("Heading", rt((0, 1), (1, 1), (0.5, 1), (0, -20), (0, 80)), "Your mission", 58, INK,
                               bold=True), start_text], active=False)
    P["StartObjectivePanel"] = start_panel
    skip_cut = button("SkipCutCamButton", rt((1, 0), (1, 0), (1, 0), (-40, 40), (300, 100)), "Skip >>",
                      [click()] + [call(c, "SetTime", "Timeline", 1000.0) for c in P["StartCuts"]],
                      [0.16, 0.11, 0.07, 0.7], 42, active=True)
    P["SkipCutCamButton"] = skip_cut
    render_panel = ui("RenderPanel", fill_rt(), [image([0.05, 0.03, 0.02, 0.45], raycast=False)], [
        ui("BarTop", rt((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 120)), [image("#000000", raycast=False)]),
        ui("BarBottom", rt((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 120)), [image("#000000", raycast=False)])],
        active=False)
    P["RenderPanel"] = render_panel
    friends_card = ui("FriendsCard", rt((0.5, 0.5), (0.5, 0.5), size=(980, 300)), [image(CARD, raycast=False)], [
        label("Title", rt((0, 0.5), (1, 1), size=(0, 0)), "Milo and Luna are here!", 64, INK, bold=True),
        label("Line", rt((0, 0), (1, 0.5), size=(0, 0)), "Your garden friends want to play.", 44, "#7a5a3a")],
        active=False)
    P["FriendsCard"] = friends_card

    # Result and menu panels.
    pause_p, pc = card_panel("PausePanel", (760, 700), "Paused")
    add(pc,
        button("ResumeBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, 110), size=(520, 120)), "Resume",
               [click(), ucall(P, "ResumeBtn")], GREEN),
        button("RestartBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -40), size=(520, 120)), "Restart",
               [click(), ucall(P, "RestartBtn")]),
        button("MainMenuBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -190), size=(520, 120)), "Main Menu",
               [click(), ucall(P, "MainMenuBtn")], BLUE))
    pause_p["components"].append({"type": "PanelAnimator", "onShown": [c for c in [ucall(P, "PauseAdsAfterTransition")] if c]})
    P["PausePanel"] = pause_p

    win_coin = label("WinCoinText", rt((0, 0), (1, 1), pos=(40, 0), size=(-100, 0)), "0", 60, INK, "middleLeft", True)
    win_gem = label("WinGemText", rt((0, 0), (1, 1), pos=(40, 0), size=(-100, 0)), "0", 60, INK, "middleLeft", True)
    P["WinCoinText"], P["WinGemText"] = win_coin, win_gem
    cat_next = button("NextBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -150), size=(560, 120)), "Next Level",
                      [click(), ucall(P, "NextBtn")], GREEN, active=False)
    maid_next = button("MaidNextBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -150), size=(560, 120)), "Next Level",
                       [click(), ucall(P, "NextBtn")], GREEN, active=False)
    P["CatNextBtn"], P["MaidNextBtn"] = cat_next, maid_next
    win_card = ui("Card", rt((0.5, 0.5), (0.5, 0.5), size=(900, 820)), [image(CARD)], [
        label("Title", rt((0, 1), (1, 1), (0.5, 1), (0, -30), (-60, 110)), "Level Complete!", 76, "#3f8f3a", bold=True),
        ui("Stars", rt((0.5, 1), (0.5, 1), (0.5, 1), (0, -150), (420, 110)), [], [
            ui("Star%d" % i, rt((0.5, 0.5), (0.5, 0.5), pos=(x, 0), size=(s, s)), [image("#ffc93c", "circle", False)])
            for i, (x, s) in enumerate([(-140, 90), (0, 110), (140, 90)])]),
        ui("CoinsRow", rt((0.5, 0.5), (0.5, 0.5), pos=(-170, 90), size=(300, 100)), [image("#f6e3c3", "rounded", False)], [
            ui("Icon", rt((0, 0.5), (0, 0.5), (0, 0.5), (14, 0), (70, 70)), [image("#ffcf3f", "circle", False)]), win_coin]),
        ui("GemsRow", rt((0.5, 0.5), (0.5, 0.5), pos=(170, 90), size=(300, 100)), [image("#f6e3c3", "rounded", False)], [
            ui("Icon", rt((0, 0.5), (0, 0.5), (0, 0.5), (14, 0), (70, 70)), [image("#6fd3ff", "rounded", False)]), win_gem]),
        button("DoubleCoinsBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -20), size=(560, 110)), "x2 Coins (video)",
               [click(), ucall(P, "WatchVideoDoubleCoins")], "#b36ad6", 44),
        cat_next,
        button("RestartBtn", rt((0.5, 0), (0.5, 0), (1, 0), (-10, 40), (270, 100)), "Replay",
               [click(), ucall(P, "RestartBtn")], ACCENT, 42),
        button("HomeBtn", rt((0.5, 0), (0.5, 0), (0, 0), (10, 40), (270, 100)), "Home",
               [click(), ucall(P, "MainMenuBtn")], BLUE, 42)])
    win = ui("LevelCompletePanel", fill_rt(), [image(DIM),
                                               {"type": "PanelAnimator", "duration": 0.3,
                                                "onShown": [c for c in [ucall(P, "LevelCompleteAdsAfterTransition")] if c]}], [
        win_card,
        ui("Ribbon", rt((0.5, 0.5), (0.5, 0.5), pos=(0, 440), size=(700, 70)), [image("#e86a5a", "rounded", False)]),
        ui("CatBadge", rt((0.5, 0.5), (0.5, 0.5), pos=(-470, 370), size=(150, 150)), [image("#f2a541", "circle", False)],
           [label("Paw", fill_rt(), "Cat", 44, "#ffffff", bold=True)], active=False),
        ui("MaidBadge", rt((0.5, 0.5), (0.5, 0.5), pos=(-470, 370), size=(150, 150)), [image(BLUE, "circle", False)],
           [label("Broom", fill_rt(), "Maid", 40, "#ffffff", bold=True)], active=False),
        ui("Sparkle", rt((0.5, 0.5), (0.5, 0.5), pos=(470, 370), size=(90, 90)), [image("#fff1a8", "circle", False)]),
        maid_next], active=False)
    P["LevelCompletePanel"] = win
    P["CatBadge"] = win["children"][2]
    P["MaidBadge"] = win["children"][3]

    fail, fc = card_panel("LevelFailed", (820, 720), "Level Failed", "#c0463a")
    customize = button("CustomizeBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -200), size=(520, 110)), "Customize Cat",
                       [click(), ucall(P, "OnCustomizationBtnClick")], "#b36ad6", 44)
    P["CustomizationButton"] = customize
    lose = label("ScoreLoseText", rt((0.5, 0.5), (0.5, 0.5), pos=(0, 150), size=(700, 90)),
                 "Better luck next time!", 44, "#7a5a3a")
    P["ScoreLoseText"] = lose
    add(fc, lose,
        button("RestartBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, 30), size=(520, 120)), "Try Again",
               [click(), ucall(P, "RestartBtn")], GREEN),
        button("MainMenuBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -90), size=(520, 100)), "Main Menu",
               [click(), ucall(P, "MainMenuBtn")], BLUE, 44),
        customize)
    fail["components"].append({"type": "PanelAnimator", "duration": 0.3,
                               "onShown": [c for c in [ucall(P, "LevelFailAdsAfterTransition")] if c]})
    P["LevelFailed"] = fail

    wv, wc = card_panel("WatchVideoPanel", (860, 640), "Time's up!", "#c0463a")
    add(wc,
        label("Offer", rt((0.5, 0.5), (0.5, 0.5), pos=(0, 110), size=(760, 120)),
              "Watch a short video for 40 more seconds?", 46, INK),
        button("WatchVideoBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -40), size=(560, 120)), "Watch Video",
               [click(), ucall(P, "WatchVideo")], GREEN),
        button("NoThanksBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -190), size=(420, 100)), "No Thanks",
               [click(), ucall(P, "NoThanks")], "#a89a8a", 44))
    P["WatchVideoPanel"] = wv

    hp, hc = card_panel("HintPanel", (860, 700), "Need a hint?")
    add(hc,
        label("Offer", rt((0.5, 0.5), (0.5, 0.5), pos=(0, 140), size=(760, 100)), "A hint costs 100 coins.", 46, INK),
        button("BuyHintBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, 10), size=(560, 120)), "Hint - 100 coins",
               [click(), ucall(P, "PurcahseHint", 100)], GREEN),
        button("GetCoinsBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -130), size=(560, 110)), "Get Coins",
               [click(), ucall(P, "OpenShopPanel")], ACCENT, 44),
        button("CloseBtn", rt((1, 1), (1, 1), (0.5, 0.5), (-20, -20), (90, 90)), "X",
               [click(), ucall(P, "CloseHintPanel")], RED, 44))
    P["HintPanel"] = hp

    sh, shc = card_panel("ShowHintPanel", (940, 620), "Hint")
    add(shc,
        label("HintText", rt((0, 0), (1, 1), pos=(0, 10), size=(-100, -260)),
              "Follow the yellow beacon: it marks your next task. Keep out of the yellow cone in front of "
              "the owner - that is what they can see.", 44, INK),
        button("GotItBtn", rt((0.5, 0), (0.5, 0), (0.5, 0), (0, 40), (420, 110)), "Got it!",
               [click(), ucall(P, "CloseHint")], GREEN))
    P["ShowHintPanel"] = sh

    sp, spc = card_panel("ShopPanel", (900, 680), "Coin Shop")
    add(spc,
        label("Offer", rt((0.5, 0.5), (0.5, 0.5), pos=(0, 130), size=(780, 100)),
              "Watch a video to earn 50 coins and 50 gems.", 44, INK),
        button("WatchForCoinsBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -10), size=(560, 120)), "Watch Video",
               [click(), ucall(P, "WatchVideo")], GREEN),
        button("BackBtn", rt((0.5, 0.5), (0.5, 0.5), pos=(0, -160), size=(420, 100)), "Back",
               [click(), ucall(P, "CloseShopPanel")], "#a89a8a", 44))
    P["ShopPanel"] = sp

    add(hud, coins, gems, timer, objective, pause, hint, door_locked, jump_text, aggr, trig, skip_cut,
        render_panel, friends_card, start_panel, pause_p, win, fail, wv, hp, sh, sp)
    return hud


def build_player_canvas(P, players):
    knob = ui("Knob", rt((0.5, 0.5), (0.5, 0.5), size=(150, 150)), [image([1, 1, 1, 0.85], "circle", False)])
    stick = ui("Joystick", rt((0, 0), (0, 0), (0.5, 0.5), (270, 270), (340, 340)), [
        image([1, 1, 1, 0.35], "ring"),
        {"type": "VirtualJoystick", "handle": r(knob), "deadZone": 0.1}], [knob])
    P["joyStick"] = stick
    pad = ui("LookPad", rt((0.38, 0), (1, 0.8), size=(0, 0)), [
        image([1, 1, 1, 0.0]), {"type": "TouchTrackPad", "unitsPerPixel": 0.1, "smoothing": 0.5}])

    def round_btn(name, pos, size, caption, color, comps, active=True, fs=40):
        return ui(name, rt((1, 0), (1, 0), (0.5, 0.5), pos, (size, size)), [image(color, "circle")] + comps, [
            label("Label", fill_rt(), caption, fs, "#ffffff", bold=True)], active=active)

    run = round_btn("RunButton", (-420, 150), 170, "RUN", [0.95, 0.55, 0.25, 0.85], [
        # The button calls the run operation only: holding the run key as well would let a run
        # go on past an empty stamina bar.
        {"type": "OnScreenButton",
         "onDown": [c for c in (mcall(p, "RunTrue") for p in players) if c],
         "onUp": [c for c in (mcall(p, "RunFalse") for p in players) if c]}])
    jump = round_btn("JumpButton", (-170, 190), 210, "JUMP", [0.35, 0.7, 0.35, 0.85], [
        {"type": "OnScreenButton", "keyCode": 32}], fs=44)
    click = ucall(P, "GenericBtnClick")
    interact = round_btn("InteractButton", (-190, 450), 170, "PAW", [0.3, 0.55, 0.85, 0.9],
                         [{"type": "Button", "onClick": [c for c in [click] if c]}], active=False)
    drop = round_btn("DropButton", (-430, 380), 150, "DROP", [0.8, 0.35, 0.3, 0.9],
                     [{"type": "Button", "onClick": [c for c in [click] if c]}], active=False, fs=36)
    fill = ui("Fill", rt((0, 0), (1, 1), size=(-10, -10)), [image("#7fd36b", "rounded", False, "horizontal", 1)])
    stamina = ui("StaminaBar", rt((1, 0), (1, 0), (0.5, 0.5), (-420, 265), (220, 34)),
                 [image([0.1, 0.08, 0.06, 0.7], "rounded", False)], [fill])
    P["StaminaFillImage"] = fill
    item = round_btn("ItemButton", (-640, 150), 150, "TAKE", [0.55, 0.4, 0.8, 0.9],
                     [{"type": "Button", "onClick": [c for c in [click, ucall(P, "InteracableItems")] if c]}],
                     active=False, fs=34)
    taken = round_btn("ItemTaken", (-640, 150), 150, "OK", [0.45, 0.75, 0.45, 0.9], [], active=False)
    P["ActiveItems"], P["DeActiveItem"] = item, taken
    P["InteractButton"], P["DropButton"] = interact, drop
    controls = ui("Controls", fill_rt(), [], [stick, pad, run, jump, interact, drop, stamina, item, taken])
    pc = obj("PlayerCanvas", layer="UI", comps=[{"type": "Canvas", "sortOrder": 5}], children=[controls],
             active=not game_ready("GameplayHandler"))
    P["PlayerCanvas"] = pc
    return pc


# --------------------------------------------------------------------------------------------
# Characters in the scene.


def vision_cone(length=5.0, width=3.6):
    # A flat cone on the floor, tip at the opponent's feet, opening forward (+Z).
    return obj("VisionCone", [0, 0.04, length / 2], [-90, 0, 0], [width, length, 0.02],
               [mr("cone", "cone", shadows=False)])


def camera_rig(name, player, pivot_y, offset, post):
    cam = obj(name, offset, [12, 0, 0], None, [
        {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 120,
         "clearColor": "#9fd0f0", "postProcessing": post, "bloomIntensity": 0.35, "bloomThreshold": 0.9,
         "saturation": 1.12, "contrast": 1.05}], tag="MainCamera")
    pivot = obj("CamPivot", [0, pivot_y, 0], children=[cam])
    dist = (offset[0] ** 2 + offset[1] ** 2 + offset[2] ** 2) ** 0.5
    cc = game("CameraController", rotationSpeed=3, target=r(pivot), player=r(player), layerMask=mask("Default"),
              minDistance=0.6, maxDistance=round(dist, 3), smooth=10)
    if cc:
        cam["components"].append(cc)
    return pivot, cam


def build_characters(P, T):
    chars = empty("Characters")
    ready = game_ready("GameplayHandler")
    # The cat (mode 0 player) and the maid (mode 1 player). Hidden until the level places them.
    start = P["CatStart"]
    cat = use(T["cat"], "Cat", start[0], start[1], active=not ready, layer="Player", tag="Player",
              comps=[{"type": "CharacterController", "radius": 0.18, "height": 0.5, "center": [0, 0.27, 0],
                      "stepOffset": 0.22, "slopeLimit": 50, "skinWidth": 0.03}])
    cat_pivot, cat_cam = camera_rig("CatCamera", cat, 0.45, [0, 1.5, -3.1], True)
    add(cat, cat_pivot)
    P["Cat"], P["CatCam"] = cat, cat_cam
    # Ids for the cat's inner objects the scene refers to.
    ov = {"Body/Head/Mouth": {"id": IDS.next()}, "GroundCheck": {"id": IDS.next()},
          "RaycastOrigin": {"id": IDS.next()}}
    cat["overrides"] = ov
    P["CatMouth"] = {"id": ov["Body/Head/Mouth"]["id"]}
    maid = use(T["maid"], "Maid", [11.5, 0, 2], [0, 0, 0], active=False, layer="Player", tag="Player",
               comps=[{"type": "CharacterController", "radius": 0.28, "height": 1.65, "center": [0, 0.83, 0],
                       "stepOffset": 0.3, "slopeLimit": 45, "skinWidth": 0.04}])
    maid_pivot, maid_cam = camera_rig("MaidCamera", maid, 1.35, [0, 0.9, -3.2], False)
    add(maid, maid_pivot)
    mov = {"GroundCheck": {"id": IDS.next()}, "RaycastOrigin": {"id": IDS.next()}}
    maid["overrides"] = mov
    P["Maid"], P["MaidCam"] = maid, maid_cam

    def movement(player, ov, cam, speed, run, ground_distance, probe):
        return game("MovementController", controller=r(player), RayDetect=mask("Default"),
                    RaycastOrigin={"ref": ov["RaycastOrigin"]["id"]}, RaycastLenght=probe, RaycastRadius=0.15,
                    animatorController=r(player), PlayerCamera=r(cam), groundCheck={"ref": ov["GroundCheck"]["id"]},
                    speed=speed, Runspeed=run, turnSmoothTime=0.1, gravity=-9, groundDistance=ground_distance,
                    groundMask=mask("Ground"), WaterMask=mask("Water"), jumpHeight=3, CanControll=True,
                    StaminaFillImage="PATCH", InMainMenu=False)

    for p, o, c, sp, rn, gd, pr in [(cat, ov, cat_cam, 2, 4, 0.15, 0.35), (maid, mov, maid_cam, 2, 4, 0.2, 0.5)]:
        mc = movement(p, o, c, sp, rn, gd, pr)
        if mc:
            p["components"].append(mc)

    # Opponents: the house owner (cat mode) and the housekeeper (maid mode).
    def opponent(name, tpl):
        o = use(T[tpl], name, [15.5, 0, 8.5], active=False, layer="Opponent", comps=[
            {"type": "NavMeshAgent", "speed": 1.6, "acceleration": 8, "angularSpeed": 240, "stoppingDistance": 0.1,
             "radius": 0.3, "height": 1.8}], children=[vision_cone()])
        return o

    owner = opponent("HouseOwner", "owner")
    keeper = opponent("Housekeeper", "housekeeper")
    P["HouseOwner"], P["Housekeeper"] = owner, keeper
    add(chars, cat, maid, owner, keeper)

    # Ambient animals shown 2 s into a level.
    owl = empty("Owl", [3, 2.55, 31.6], [0, 180, 0], active=False, children=[
        shape("Body", [0, 0.18, 0], [0.26, 0.34, 0.24], mat("#8a6a4a")),
        shape("Face", [0, 0.26, 0.09], [0.2, 0.14, 0.08], M["linen"]),
        shape("EyeL", [-0.05, 0.27, 0.13], [0.05, 0.05, 0.03], M["yellow"]),
        shape("EyeR", [0.05, 0.27, 0.13], [0.05, 0.05, 0.03], M["yellow"])])
    bird = empty("Bird", [20, 0.92, 35.9], active=False, children=[
        shape("Body", [0, 0.06, 0], [0.12, 0.1, 0.18], M["blue"]),
        shape("Head", [0, 0.13, 0.07], [0.08, 0.08, 0.08], M["blue"]),
        shape("Beak", [0, 0.13, 0.12], [0.03, 0.03, 0.05], M["orange"], "cone", [90, 0, 0])])
    P["Owl"], P["BIRD"] = owl, bird
    add(chars, owl, bird)
    return chars


# --------------------------------------------------------------------------------------------
# Levels. Positions are (x, z) on the floor (y 0) unless three numbers are given.

ROUTES = {
    "Living": [(22, 8.5, -90), (16, 2.5, 180), (22.5, 2.5, 90), (19, 5.8, 0)],
    "Hall": [(11.5, 17, 180), (11.5, 3, 0)],
    "Garden": [(26, 23, 90), (30, 33, 0), (10, 33, -90), (12, 24.5, 180)],
    "Kitchen": [(6.5, 11, 0), (2, 15.5, 0), (7, 18.3, 90)],
    "Bedroom": [(24, 12, 90), (28.5, 13.5, 0), (22.5, 16, -90)],
    "Garage": [(5.5, 7.8, 90), (7.5, 1.8, 180)],
    "Study": [(26, 4, 0), (28.5, 7.5, 90)],
    "Treadmill": [(14.6, 0.25, 21.6, 0)],
    "PatioTalk": [(16.8, 21.8, -90)],
    "Phone": [(27.5, 23.5, -90)],
}


def p3(p):
    return [p[0], 0, p[1]] if len(p) <= 3 else [p[0], p[1], p[2]]


def yaw_of(p):
    return p[2] if len(p) == 3 else (p[3] if len(p) == 4 else 0)


# (title, time, start (x, z, yaw), start objective, [(task text, marker (x, z) or None)],
#  route, walking, talking, treadmill, start cut, end cut)
CAT_LEVELS = [
    ("Morning Mischief", 150, (11.5, 3.2, 0), "Morning in the house. Time for some mischief!",
     [("Good morning! The owner is still yawning in the living room.", (11.5, 4.5)),
      ("Stretch your paws: the day of mischief begins.", (11.5, 7.0)),
      ("Jump up on the sofa in the living room.", (19.0, 6.6)),
      ("Knock the TV remote off the coffee table.", (19.0, 5.5)),
      ("Hide under the bed before the owner sees you!", (27.5, 15.9))],
     "Living", True, False, False, None, "EndCut_M0L0"),
    ("Garden Friends", 180, (12.0, 23.6, 0), "Your friends are waiting in the garden.",
     [("Go out into the garden and say hello to your friends.", (9.2, 24.6)),
      ("Follow your friends to the shed.", (3.1, 28.0)),
      ("Race them back round the pool!", (21.0, 23.9))],
     "Phone", False, True, False, "StartCut_M0L1", None),
    ("Fishy Business", 120, (11.3, 14.55, -90), "Something smells delicious in the kitchen...",
     [("Sneak into the kitchen.", (6.8, 14.6)),
      ("Jump onto the stool, then onto the counter.", (1.6, 18.4)),
      ("Steal the fish!", (2.7, 18.6))],
     "Treadmill", False, False, True, None, "EndCut_M0L2"),
    ("The Cage", 150, (12.0, 23.6, 0), "A bird is locked in the cage. Let's help it.",
     [("Find the little key hidden in the shed.", None), ("Carry the key to the cage and open it.", None),
      ("Carry the key to the cage and open it!", None)], "Garden", True, False, False, None, None),
    ("Car Keys", 200, (11.5, 8.0, 90), "The owner wants to drive away. Not today!",
     [("Find the car keys in the study.", None), ("Take the keys in your mouth.", None),
      ("Carry them to the garage.", None), ("Wait for the owner to look away.", None),
      ("The garage is open: sneak in!", None), ("Drop the keys inside the car.", None),
      ("Get out before you are seen!", None)], "Study", True, False, False, None, None),
    ("Locked Out", 150, (11.5, 2.0, 0), "The owner locked the study. Find a way in.",
     [("Go to the study.", None), ("The door is locked! Find another way in.", None),
      ("Slip in through the bedroom.", None), ("Knock the books off the shelf.", None)],
     "Hall", True, False, False, None, None),
    ("Pool Party", 160, (12.0, 23.6, 0), "It is hot today. The pool looks inviting...",
     [("Jump into the pool.", None), ("Collect the gems in the pool.", None),
      ("Jump out onto the patio.", None)], "PatioTalk", False, True, False, None, None),
    ("Slippery Floor", 180, (11.5, 2.0, 0), "The owner just polished the floor.",
     [("Go to the garage.", None), ("Push the oil can off the shelf.", None),
      ("Roll it into the hallway.", None), ("Oil on the floor! Watch the owner slip.", None),
      ("Run to your hiding place.", None)], "Hall", True, False, False, None, None),
    ("Cheese Heist", 210, (11.3, 14.55, -90), "A mouse lives behind the fridge. Catch it!",
     [("Find the mouse in the kitchen.", None), ("Open the fridge.", None), ("Take the cheese.", None),
      ("The mouse is watching... wait for the cheese.", None), ("Put the cheese in the mouse trap.", None),
      ("Catch the mouse!", None)], "Kitchen", True, False, False, None, None),
    ("Fireworks", 180, (12.0, 23.6, 0), "Someone left fireworks in the shed.",
     [("Find the box of fireworks in the shed.", None), ("Push it onto the lawn.", None),
      ("Fireworks! Enjoy the show.", None), ("Hide before the owner comes out.", None)],
     "Treadmill", False, False, True, None, None),
    ("Window Breaker", 150, (12.0, 23.6, 0), "That wooden box would fly nicely...",
     [("Find the wooden box on the patio.", None), ("Push it up to the living-room window.", None),
      ("Launch it through the window!", None)], "Garden", True, False, False, None, None),
    ("Birthday Cake", 120, (11.3, 14.55, -90), "There is a birthday cake on the kitchen table.",
     [("Jump up onto a kitchen chair.", None), ("Climb onto the table.", None),
      ("Push the cake off the table!", None)], "Kitchen", True, False, False, None, None),
    ("Trap Button", 150, (11.5, 8.0, -90), "The owner hid a big red button in the garage.",
     [("Find the red button in the garage.", None), ("Press it!", None)], "Garage", True, False, False,
     None, None),
    ("Mask Party", 140, (11.5, 8.0, 90), "A party mask is lying in the bedroom.",
     [("Find the party mask in the bedroom.", None), ("Put it on!", None)], "Bedroom", True, False, False,
     None, None),
    ("Free the Hamster", 170, (11.5, 8.0, 90), "The hamster wants out of its cage.",
     [("Find the hamster cage in the study.", None), ("Knock the latch open.", None),
      ("Set the hamster free!", None)], "Study", True, False, False, None, None),
    ("Roller Skates", 200, (11.5, 2.0, 0), "Roller skates in the hallway: hide them!",
     [("Find the roller skates in the hallway.", None), ("Carry the first skate to the mat.", None),
      ("Carry the second skate to the mat.", None)], "Hall", True, False, False, None, None),
    ("Shoe Thief", 150, (11.5, 8.0, 90), "The owner's favourite shoes are in the bedroom.",
     [("Find the owner's shoes in the bedroom.", None), ("Push them under the bed.", None)],
     "Bedroom", True, False, False, None, None),
    ("Garage Hazard", 180, (11.5, 5.0, -90), "Careful: something is leaking in the garage.",
     [("Get into the garage.", None), ("Mind the chemical spill!", None),
      ("Open the toy-truck box.", None)], "Garage", False, True, False, None, None),
    ("Vase Smash", 120, (17.0, 4.6, 90), "That vase on the shelf has to go.",
     [("Jump onto the living-room shelf.", None), ("Push the vase off!", None)], "Living", True, False, False,
     None, None),
    ("Grand Escape", 240, (27.5, 14.5, 180), "Today you explore the world outside!",
     [("Sneak to the hallway.", None), ("Wait by the main door.", None),
      ("Dash out through the main door!", None)], "Hall", True, False, False, None, None),
]

MAID_LEVELS = [
    ("First Day", 200, (11.5, 3.2, 0), "Your first day as the maid. The housekeeper is watching.",
     [("Sweep the hallway.", (11.5, 8.0)), ("Make the bed in the bedroom.", (27.5, 15.9)),
      ("Water the flower beds in the garden.", (24.5, 22.0))],
     "Living", True, False, False, "StartCut_M1L0", None),
    ("Laundry", 180, (11.5, 12.0, 90), "Laundry day!",
     [("Collect the dirty clothes in the bathroom.", (17.5, 14.0)),
      ("Take them to the washing machine in the garage.", (7.3, 6.8)),
      ("Hang the washing out in the garden.", (10.0, 26.6))],
     "PatioTalk", False, True, False, None, "EndCut_M1L1"),
    ("Dinner Time", 210, (11.5, 10.0, -90), "Guests are coming for dinner.",
     [("Lay the kitchen table.", (5.0, 12.2)), ("Fetch the cake from the counter.", (3.5, 18.6)),
      ("Call everyone to dinner from the hallway.", (11.5, 10.5))],
     "Treadmill", False, False, True, None, None),
    ("Spring Cleaning", 200, (11.5, 2.0, 0), "Dust everything before the inspection.",
     [("Fetch the duster from the garage.", None), ("Dust the living room.", None),
      ("Dust the living room, then the study.", None)], "Living", True, False, False, None, None),
    ("The Last Chore", 220, (12.0, 23.6, 0), "One last job before bedtime.",
     [("Take out the rubbish.", None), ("Lock the shed.", None), ("Say good night to the cat.", None)],
     "Garden", True, False, False, None, None),
]


def build_routes(P):
    routes = empty("Waypoints")
    P["Routes"] = {}
    for name, pts in ROUTES.items():
        grp = empty(name)
        wps = []
        for i, p in enumerate(pts):
            w = empty("WP%d" % i, p3(p), [0, yaw_of(p), 0])
            wps.append(w)
        add(grp, *wps)
        add(routes, grp)
        P["Routes"][name] = wps
    return routes


def build_cutscenes(P):
    """Cut-scene timelines; each carries its own camera, shown while it plays."""
    root = empty("CutScenes")
    P["Cuts"], P["StartCuts"] = {}, []

    def cut(name, keys, hold=None):
        camo = obj("CutCamera", keys[0][1], keys[0][2], None, [
            {"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.1, "farClipPlane": 150, "depth": 5,
             "clearColor": "#9fd0f0", "postProcessing": True, "bloomIntensity": 0.3}])
        duration = keys[-1][0]
        tracks = {"camera": [{"target": r(camo), "interpolation": "smooth",
                              "keys": [{"time": t, "position": vec(p), "rotation": vec(rt_)} for t, p, rt_ in keys]}]}
        c = obj(name, active=False, comps=[{"type": "Timeline", "duration": duration, "wrapMode": "hold",
                                             "tracks": tracks}], children=[camo])
        if hold is not None:
            trh = game("TimelineRenderHandler", PD=r(c), DeactiveDlay=hold[1],
                       RenderImagePostPlaybackState=False, RenderImageToActive=None)
            if trh:
                c["components"].append(trh)
                tracks["signals"] = [{"time": hold[0], "target": r(c), "component": "TimelineRenderHandler",
                                      "method": "Pause"}]
        add(root, c)
        P["Cuts"][name] = c
        if name.startswith("Start"):
            P["StartCuts"].append(c)
        return c

    # Garden Friends: over the roof into the garden, a pause on the friends.
    cut("StartCut_M0L1", [(0, [12, 7, 12], [35, 0, 0]), (2.5, [10, 4, 19], [30, -10, 0]),
                          (3.5, [9.5, 1.6, 21.5], [12, -5, 0]), (6, [13.5, 1.4, 20.2], [10, 0, 0])], hold=(3.0, 1.6))
    # First Day: from the front path through the hall into the living room.
    cut("StartCut_M1L0", [(0, [11.6, 6, -13], [22, 0, 0]), (2, [11.6, 2.4, -2.5], [10, 0, 0]),
                          (3.5, [12.5, 2.0, 4.5], [10, 60, 0]), (5, [11.5, 1.9, 1.0], [14, 0, 0])])
    # Morning Mischief won: a look at the cat's hiding place.
    cut("EndCut_M0L0", [(0, [25, 1.8, 12.5], [20, 40, 0]), (4, [26.3, 0.8, 14.2], [18, 20, 0])])
    # Fishy Business won: round the kitchen.
    cut("EndCut_M0L2", [(0, [6.5, 2.2, 12], [22, -45, 0]), (4, [5.5, 1.6, 16.5], [18, -80, 0])])
    # Laundry won: the washing in the garden.
    cut("EndCut_M1L1", [(0, [10, 2.0, 21.5], [10, 0, 0]), (4, [13, 1.7, 24], [8, -45, 0])])
    return root


def levels_record_fields():
    return type_fields("Levels") if has_type("Levels") else None


def build_levels(P, T):
    root = empty("Levels")
    records = {0: [], 1: []}
    known = levels_record_fields()
    for mode, table, mname in [(0, CAT_LEVELS, "CatMode"), (1, MAID_LEVELS, "MaidMode")]:
        mroot = empty(mname)
        add(root, mroot)
        for li, (title, tlimit, start, start_obj, tasks, route, walk, talk, tread, scut, ecut) in enumerate(table):
            tag = "M%dL%d" % (mode, li)
            lh = empty(tag, active=False)
            st = empty("PlayerStart", [start[0], 0.02, start[1]], [0, start[2], 0])
            add(lh, st)
            groups, targets, things = [], [], []
            if all(t[1] is not None for t in tasks):
                tg = empty("Tasks")
                for ti, (txt, spot) in enumerate(tasks):
                    marker = use(T["task_marker"], "Marker", [spot[0], 0, spot[1]])
                    g = empty("Task%d" % ti, active=(ti == 0), children=[marker])
                    groups.append(g)
                    targets.append(marker)
                add(tg, *groups)
                add(lh, tg)
            pick = None
            extra = LEVEL_EXTRAS.get(tag)
            if extra:
                things, pick = extra(P, T, lh)
            if tag == "M0L0":
                P["CatStart"] = ([start[0], 0.02, start[1]], [0, start[2], 0])
            rec = {
                "TasksDescription": [t[0] for t in tasks],
                "TaskswiseThings": rl(groups),
                "ThingsToActive": rl(things),
                "StartObjective": start_obj,
                "PlayerPos": r(st),
                "EnemyWayPoints": rl(P["Routes"][route]),
                "IsWalking": walk,
                "IsTalking": talk,
                "IsOnTreadmill": tread,
                "StartCutCam": r(P["Cuts"][scut]) if scut else None,
                "EndCutCam": r(P["Cuts"][ecut]) if ecut else None,
                "LevelHandler": r(lh),
                "Time": float(tlimit),
                "DestinationTarget": rl(targets),
                "PickableObject": r(pick),
            }
            rec = {k: v for k, v in rec.items() if v is not None}
            if known is not None:
                for k in list(rec):
                    if k not in known:
                        DROPPED.append("Levels." + k)
                        del rec[k]
            records[mode].append(rec)
            add(mroot, lh)
    P["LevelRecords"] = records
    return root


def extras_m0l1(P, T, lh):
    friends = empty("FriendCats", active=False)
    for i, (nm, skin, x, z, yaw) in enumerate([("Milo", "cat_ginger", 8.6, 25.2, 150), ("Luna", "cat_grey", 10.0, 25.8, -150)]):
        add(friends, use(T["cat"], nm, [x, 0, z], [0, yaw, 0], layer="Default", tag="Untagged",
                         overrides={p: {"components": [{"type": "MeshRenderer", "material": fur(skin)}]}
                                    for p in SKIN_PATHS}))
    add(lh, friends)
    P["FriendCats"] = friends
    return [friends], None


def extras_m0l2(P, T, lh):
    fish = empty("Fish", [2.7, 0.93, 19.45], [0, 70, 0], active=False, children=[
        shape("Body", [0, 0.05, 0], [0.12, 0.1, 0.34], mat("#8fb6c9")),
        shape("Tail", [0, 0.05, -0.2], [0.02, 0.12, 0.1], mat("#6f96a9"), "box", [45, 0, 0])])
    add(lh, fish)
    return [], fish


def extras_m0l8(P, T, lh):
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
    mouth_cheese = obj("MouthCheese", [0, 0, 0.04], None, [0.12, 0.08, 0.1], [mr("cheese")], active=False)
    P.update(floorMouseTrap=trap, floorMouseParticale=sparkle, Task2=task2, cheezs=cheese,
             ParticalestriggersFalse=glow, FinalTask=final, MouthCheeseObj=mouth_cheese)
    return [], None


def extras_m1l1(P, T, lh):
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
    return [], None


LEVEL_EXTRAS = {"M0L1": extras_m0l1, "M0L2": extras_m0l2, "M0L8": extras_m0l8, "M1L1": extras_m1l1}


# --------------------------------------------------------------------------------------------
# The scene.

CLIPS = ["MainMenuClip", "GamePlayClip", "GenericButtonClick", "LockButtonClick", "LevelFailedClip",
         "LevelSuccessClip", "LevelPasueClip", "LevelResumeClip", "BroomClip", "JumpClip", "FightClip",
         "BellsClip", "GlassBreakClip", "TaskDoneClip", "AcidClip", "PickClip", "DropClip",
         "GlassDoorOpenClip", "GarageDoorOpen", "WoodenDoorOpen", "WaterEnterClip", "WaterLoopClip",
         "CoinsClip"]


def build_scene():
    P = {}
    ui_templates()
    T = prop_templates()
    T["cat"] = cat_template()
    T["task_marker"] = task_marker_template()
    skin = mat("#f1c9a5")
    T["maid"] = biped_template("maid", "Maid", mat("#2f3f5c"), skin, mat("#5a3a22"), [
        ("Hair", [0, 0.17, -0.02], [0.26, 0.24, 0.26], None, "sphere", None),
        ("Bun", [0, 0.2, -0.14], [0.12, 0.12, 0.12], None, "sphere", None),
        ("Cap", [0, 0.29, 0], [0.2, 0.05, 0.16], M["white"], "box", None)], apron=M["white"], controller="maid")
    T["owner"] = biped_template("owner", "HouseOwner", mat("#7c9a5a"), mat("#e9b98f"), mat("#4a3428"), [
        ("Hair", [0, 0.2, -0.03], [0.25, 0.14, 0.25], None, "sphere", None),
        ("Glasses", [0, 0.14, 0.125], [0.17, 0.05, 0.01], M["dark"], "box", None),
        ("Beard", [0, 0.03, 0.08], [0.16, 0.1, 0.1], None, "sphere", None)], height=1.05, controller="opponent")
    T["housekeeper"] = biped_template("housekeeper", "Housekeeper", mat("#5e3b5a"), mat("#f0c4a0"),
                                      mat("#b9b2ad"), [
        ("Hair", [0, 0.18, -0.02], [0.26, 0.22, 0.26], None, "sphere", None),
        ("Bun", [0, 0.27, -0.09], [0.14, 0.14, 0.14], None, "sphere", None),
        ("Glasses", [0, 0.14, 0.125], [0.17, 0.04, 0.01], M["steel"], "box", None)], apron=M["linen"],
        controller="opponent")

    handler = obj("GameplayHandler")
    P["GameplayHandler"] = handler
    audio = obj("AudioClipsSource", comps=[game("AudioClipsSource", **{c: c for c in CLIPS})])
    sun = obj("Sun", [15, 20, 10], [52, -32, 0], comps=[
        {"type": "Light", "color": "#fff0d8", "intensity": 1.05, "ambientColor": [0.45, 0.42, 0.46, 1],
         "castShadows": True, "shadowDistance": 28, "shadowStrength": 0.6}])
    overview = obj("HouseCamera", [15, 26, -16], [52, 0, 0], comps=[
        {"type": "Camera", "fieldOfView": 55, "depth": -10, "farClipPlane": 200, "clearColor": "#9fd0f0"}])
    nav = obj("NavMesh", comps=[{"type": "NavMeshSurface", "agentRadius": 0.3, "agentHeight": 1.8,
                                 "agentMaxClimb": 0.35, "agentMaxSlope": 45, "layerMask": mask("Default", "Ground")}])
    world = empty("World")
    add(world, build_house(P), build_furniture(P, T), build_garden(P, T))
    routes = build_routes(P)
    cuts = build_cutscenes(P)
    levels = build_levels(P, T)
    chars = build_characters(P, T)
    # The cheese the cat carries in level 8 sits in the cat's mouth slot.
    P["Cat"]["overrides"]["Body/Head/Mouth"]["children"] = [P["MouthCheeseObj"]]
    hud = build_hud(P)
    pcanvas = build_player_canvas(P, [P["Cat"], P["Maid"]])
    for p in (P["Cat"], P["Maid"]):
        for c in p["components"]:
            if c["type"] == "MovementController" and "StaminaFillImage" in c:
                c["StaminaFillImage"] = r(P["StaminaFillImage"])
    trh_cut = P["Cuts"]["StartCut_M0L1"]
    for c in trh_cut["components"]:
        if c["type"] == "TimelineRenderHandler" and "RenderImageToActive" in type_fields("TimelineRenderHandler"):
            c["RenderImageToActive"] = r(P["FriendsCard"])

    ui_fields = dict(
        Gdata="data/game_data.json",
        LevelCompletePanel=r(P["LevelCompletePanel"]), PausePanel=r(P["PausePanel"]),
        LevelFailed=r(P["LevelFailed"]), WatchVideoPanel=r(P["WatchVideoPanel"]), HintPanel=r(P["HintPanel"]),
        ShowHintPanel=r(P["ShowHintPanel"]), ShopPanel=r(P["ShopPanel"]),
        GameplayObjectivePanel=r(P["GameplayObjectivePanel"]), GameplayObjectiveText=r(P["GameplayObjectiveText"]),
        RenderPanel=r(P["RenderPanel"]), SkipCutCamButton=r(P["SkipCutCamButton"]), SkipBtn=r(P["SkipBtn"]),
        InteractButton=r(P["InteractButton"]), DropButton=r(P["DropButton"]), DoorLockedText=r(P["DoorLockedText"]),
        JumpText=r(P["JumpText"]), joyStick=r(P["joyStick"]), CoinText=r(P["CoinText"]), GemText=r(P["GemText"]),
        TimeText=r(P["TimeText"]), WinCoinText=r(P["WinCoinText"]), WinGemText=r(P["WinGemText"]),
        TempCoins=0, TempGems=0, ActiveItems=r(P["ActiveItems"]), DeActiveItem=r(P["DeActiveItem"]),
        Objectivepennel=r(P["Objectivepennel"]), InfoBtn=r(P["InfoBtn"]),
        StartObjectivePanel=r(P["StartObjectivePanel"]), StaminaFillImage=r(P["StaminaFillImage"]),
        HintBtn=r(P["HintBtn"]), CustomizationButton=r(P["CustomizationButton"]),
        AGGGRR_DoorLockedText=r(P["AGGGRR_DoorLockedText"]), TriggerText=r(P["TriggerText"]),
        StartObjectiveText=r(P["StartObjectiveText"]), ScoreLoseText=r(P["ScoreLoseText"]))
    uim = game("UIManager", **ui_fields)
    if uim:
        hud["components"].append(uim)

    timer = obj("TimeHandler", active=False, comps=[game("TimeHandler", check=True)])
    modes = [
        {"ModeThingsToActive": rl([P["CatNextBtn"], P["CatBadge"]]), "levels": P["LevelRecords"][0]},
        {"ModeThingsToActive": rl([P["MaidNextBtn"], P["MaidBadge"]]), "levels": P["LevelRecords"][1]},
    ]
    if has_type("Modes"):
        mk = type_fields("Modes")
        modes = [{k: v for k, v in m.items() if k in mk} for m in modes]
    gh_fields = dict(
        WaterMaterial=r(P["Water"]), TimeHandler=r(timer), AllDoorTriggers=rl(P["AllDoorTriggers"]), modes=modes,
        PlayerTYPE=rl([P["Cat"], P["Maid"]]), CatCam=r(P["CatCam"]), PlayerCanvas=r(pcanvas),
        EnemyAi=rl([P["HouseOwner"], P["Housekeeper"]]), Owl=r(P["Owl"]), BIRD=r(P["BIRD"]),
        interactionBtn=r(P["InteractButton"]), floorMouseTrap=r(P["floorMouseTrap"]),
        floorMouseParticale=r(P["floorMouseParticale"]), Task2=r(P["Task2"]), Frige=r(P["Fridge"]),
        ParticalestriggersFalse=r(P["ParticalestriggersFalse"]), cheezs=r(P["cheezs"]),
        MouthCheese={"ref": P["MouthCheeseObj"]["id"]}, FinalTask=r(P["FinalTask"]),
        CutCamCamera=r(P["Cuts"]["StartCut_M0L1"]["children"][0]), CurrentCheckPoint=0)
    gh = game("GameplayHandler", **gh_fields)
    if gh:
        handler["components"] = [gh]
    objects = [audio, handler, timer, sun, overview, nav, world, routes, cuts, levels, chars, hud, pcanvas]
    return {"objects": objects}


def dump(doc):
    """Compact but diffable: one object per line at the top two levels."""
    return json.dumps(doc, indent=1, separators=(",", ": "), ensure_ascii=False) + "\n"


def main():
    # The gameplay handler reference in HUD calls needs the handler's id before the HUD is built.
    scene = build_scene()
    out = os.path.join(CONTENT, "scenes", "Gameplay.json")
    with open(out, "w", encoding="utf-8") as f:
        f.write(dump(scene))
    for path, doc in sorted(TEMPLATES.items()):
        p = os.path.join(CONTENT, "templates", path + ".json")
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "w", encoding="utf-8") as f:
            f.write(dump(doc))
    missing = sorted(set(DROPPED))
    print("wrote %s and %d templates" % (os.path.relpath(out, ROOT), len(TEMPLATES)))
    if missing:
        print("left out until the code registers them: " + ", ".join(missing))


if __name__ == "__main__":
    sys.exit(main())
