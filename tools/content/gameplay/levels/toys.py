"""Small physical task objects the door levels share: things the cat launches with the interact
button (a WoodenBox: the launch is the task step) and things it knocks off a ledge (a Cake: the
landing on walkable ground is the task step, so they rest on a plain, non-Ground ledge)."""

from ..model import empty


def launchable(name, pos, size, mass, reach_size, reach_center, kids):
    """A WoodenBox of SIZE and MASS at POS, in reach inside the trigger REACH_SIZE/REACH_CENTER."""
    o = empty(name, pos, comps=[
        {"type": "BoxCollider", "size": size},
        {"type": "BoxCollider", "size": reach_size, "center": reach_center, "isTrigger": True},
        {"type": "Rigidbody", "mass": mass, "drag": 0.4},
        {"type": "WoodenBox"}], children=kids)
    o["tag"] = "Interactable"
    return o


def knockable(name, pos, size, mass, kids):
    """A Cake-tagged body: the cat bumps it off its ledge and its landing counts once."""
    o = empty(name, pos, comps=[
        {"type": "BoxCollider", "size": size},
        {"type": "Rigidbody", "mass": mass, "drag": 0.1},
        {"type": "Cake"}], children=kids)
    o["tag"] = "Cake"
    return o


def ledge(name, pos, size, kids):
    """A plain static ledge (Default layer: landing on it does not count)."""
    return empty(name, pos, comps=[{"type": "BoxCollider", "size": size}], children=kids)
