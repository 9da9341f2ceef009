"""Materials and meshes: the small palette every object draws with, and boxes and shapes of
primitives. A material is a `Material` record; the palette is shared, so static batches stay few."""

from .model import Record, obj, vec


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
    return Record("Material", **m)


M = {
    "wall": mat("#f1e4cf", "wall_paint", [2, 1]),
    "wall_bath": mat("#dcecef"),
    "trim": mat("#fbf6ee"),
    "skirting": mat("#8f6e52"),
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
STRUCTURAL = {"wall", "trim", "skirting", "wood_dark", "wood_mid", "wood_light", "white", "steel", "leaf", "fence"}


def mr(m, prim="box", static=False, shadows=True):
    md = M[m] if isinstance(m, str) else m
    if static and isinstance(m, str) and m not in STRUCTURAL and "mainTexture" not in md.fields:
        static = False
    c = {"type": "MeshRenderer", "primitive": prim, "material": md}
    if static:
        c["isStatic"] = True
    if not shadows:
        c["castShadows"] = False
    return c


def box(name, center, size, m, layer=None, collider=True, static=True, rot=None, prim="box",
        shadows=True, trigger=False):
    comps = [mr(m, prim, static, shadows)]
    if collider:
        bc = {"type": "BoxCollider"}
        if trigger:
            bc["isTrigger"] = True
        comps.append(bc)
    return obj(name, center, rot, size, comps, layer=layer)


def shape(name, pos, size, m, prim="box", rot=None, static=False, shadows=True, children=None):
    """A mesh without collider (character parts, decorations)."""
    return obj(name, pos, rot, size, [mr(m, prim, static, shadows)], children)

