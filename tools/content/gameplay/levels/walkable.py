"""Where a level may put its player start and its task targets: on the floors the navmesh is
baked from, as the generator knows them without the game. A point counts as walkable inside a
room or out in the plot, clear of the walls and the fence by the agent's radius, and not in the
pool. Furniture is not subtracted: the rooms' floors are the check, the game's bake is the truth."""

from ..house import ROOMS, WALL_T

AGENT_RADIUS = 0.3
PLOT = (-4.0, -6.0, 34.0, 36.0)     # inside the fence
HOUSE = (0.0, 0.0, 30.0, 20.0)      # the outer walls
POOL = (17.0, 25.0, 25.0, 30.0)     # water, not floor


def _inside(rect, x, z, margin=0.0):
    x0, z0, x1, z1 = rect[:4]
    return x0 + margin <= x <= x1 - margin and z0 + margin <= z <= z1 - margin


def walkable(x, z):
    clear = AGENT_RADIUS + WALL_T / 2
    if _inside(HOUSE, x, z, -clear):
        return any(_inside(room, x, z, clear) for room in ROOMS.values())
    return _inside(PLOT, x, z, clear) and not _inside(POOL, x, z, -AGENT_RADIUS)
