"""Where a level may put its player start and its task targets: on the floors the navmesh is
baked from, as the generator knows them without the game. A point counts as walkable inside a
room or out in the plot, clear of the walls and the fence by the agent's radius, and not in the
pool, or in a doorway (a floor-level opening, less the agent's radius at each jamb). Furniture is
not subtracted: the rooms' floors are the check, the game's bake is the truth."""

from ..house import OPENINGS, ROOMS, WALL_T

AGENT_RADIUS = 0.3
PLOT = (-4.0, -6.0, 34.0, 36.0)     # inside the fence
HOUSE = (0.0, 0.0, 30.0, 20.0)      # the outer walls
POOL = (17.0, 25.0, 25.0, 30.0)     # water, not floor


# Where each wall of OPENINGS stands: (axis it runs along, its fixed coordinate).
WALLS = {"S": ("x", 0.0), "N": ("x", 20.0), "W9": ("z", 9.0), "W14": ("z", 14.0), "W24": ("z", 24.0),
         "H10": ("x", 10.0)}


def _doorways():
    half = AGENT_RADIUS + WALL_T
    for wall, openings in OPENINGS.items():
        axis, fixed = WALLS[wall]
        for (a, b, bottom, _top, _name) in openings:
            if bottom > 0:
                continue  # a window
            a, b = a + AGENT_RADIUS, b - AGENT_RADIUS
            yield (a, fixed - half, b, fixed + half) if axis == "x" else (fixed - half, a, fixed + half, b)


def _inside(rect, x, z, margin=0.0):
    x0, z0, x1, z1 = rect[:4]
    return x0 + margin <= x <= x1 - margin and z0 + margin <= z <= z1 - margin


def walkable(x, z):
    clear = AGENT_RADIUS + WALL_T / 2
    if _inside(HOUSE, x, z, -clear):
        return (any(_inside(room, x, z, clear) for room in ROOMS.values())
                or any(_inside(door, x, z) for door in _doorways()))
    return _inside(PLOT, x, z, clear) and not _inside(POOL, x, z, -AGENT_RADIUS)
