"""The maid's chores: the objects Maid Mode's levels are built from. Each builder gives back a
plain object; the level's props() puts it under its level root or into one of its task groups.

A chore that lives in a task group (task_group) is there only while that task is current: the
controller hides the group once the task is done, so a zone that would fire on every visit fires
for its own task only, and a final prize cannot be taken before the tasks before it. Things that
must stay after their task (a made bed, a delivered basket) go under the level root instead.

Positions are (x, z) on the floor unless three numbers are given."""

from ..model import add, empty, obj, r
from ..shapes import M, box, shape

# Trigger volumes sit on the layer of the door triggers: the navmesh does not bake them and the
# opponent's vision is not blocked by them.
ZONE_LAYER = "Interactable"


def at(p, y=0.0):
    return [p[0], y, p[1]] if len(p) == 2 else list(p)


def trigger(size, center=(0, 0, 0)):
    return {"type": "BoxCollider", "size": list(size), "center": list(center), "isTrigger": True}


def crate(name, p, size=0.6, mass=4.0, look="wood_light"):
    """A WoodenBox: the interact button launches it (north and up) and advances the task."""
    o = empty(name, at(p, size / 2), comps=[
        {"type": "BoxCollider", "size": [size, size, size]},
        trigger([size + 1.2, 1.6, size + 1.2], [0, 0.5, 0]),
        {"type": "Rigidbody", "mass": mass},
        {"type": "WoodenBox"}], children=[
        shape("Body", [0, 0, 0], [size, size, size], M[look]),
        shape("Band", [0, 0, 0], [size + 0.02, 0.08, size + 0.02], M["wood_dark"])])
    o["tag"] = "Interactable"
    return o


def pushed(name, p, size, look, mass=3.0, children=()):
    """A body the maid pushes into a drop zone (RollerScates without a pick-up: the delivery is
    the task). Its first child, a ring on the floor, goes when it is delivered."""
    w, h, d = size
    ring = shape("Ring", [0, -h / 2 + 0.02, 0], [w + 0.5, 0.01, d + 0.5], M["marker_glow"], "cylinder", shadows=False)
    o = empty(name, at(p, h / 2), comps=[
        {"type": "BoxCollider", "size": [w, h, d]},
        {"type": "Rigidbody", "mass": mass, "drag": 2, "freezeRotation": True},
        {"type": "RollerScates", "DropZoneActive": True}], children=[
        ring, shape("Body", [0, 0, 0], [w, h, d], M[look])] + list(children))
    return o


def drop_zone(name, p, size=(1.4, 1.0, 1.4)):
    """Where a pushed body is delivered: a trigger tagged "DropZone" with a mat on the floor."""
    w, h, d = size
    o = obj(name, at(p, h / 2), layer=ZONE_LAYER, comps=[trigger(size)], children=[
        shape("Mat", [0, -h / 2 + 0.01, 0], [w, 0.01, d], M["marker_glow"], shadows=False)])
    o["tag"] = "DropZone"
    return o


def cake(name, p, y):
    """A Cake standing at height Y: when it touches anything on the "Ground" layer (floor or a
    table top) the task advances once. What it stands on must not be on "Ground"."""
    o = empty(name, at(p, y + 0.11), comps=[
        {"type": "BoxCollider", "size": [0.34, 0.22, 0.34]},
        {"type": "Rigidbody", "mass": 0.8, "freezeRotation": True},
        {"type": "Cake"}], children=[
        shape("Sponge", [0, -0.02, 0], [0.32, 0.16, 0.32], M["cushion"], "cylinder"),
        shape("Icing", [0, 0.07, 0], [0.33, 0.03, 0.33], M["pink"], "cylinder"),
        shape("Cherry", [0, 0.11, 0], [0.05, 0.05, 0.05], M["red"], "sphere")])
    o["tag"] = "Cake"
    return o


def prize(name, p, y, shapes, holder, hand=(0.28, 0.95, 0.25)):
    """An ObjectToPick: taking it wins the level at once. Its copy in the maid's hand is added to
    HOLDER (the maid) and shown while it is carried."""
    in_hand = empty(name + "InHand", list(hand), active=False, children=shapes())
    add(holder, in_hand)
    o = empty(name, at(p, y), comps=[
        {"type": "BoxCollider", "size": [0.3, 0.2, 0.3], "center": [0, 0.1, 0]},
        trigger([1.8, 1.6, 1.8], [0, 0.2, 0]),
        {"type": "Rigidbody", "mass": 0.3, "isKinematic": True},
        {"type": "ObjectToPick", "ObjectInCatMouth": r(in_hand)}], children=shapes())
    o["tag"] = "Interactable"
    return o


def _zone(name, p, size, comp, tagged, children):
    o = obj(name, at(p, size[1] / 2), layer=ZONE_LAYER, comps=[trigger(size), comp], children=list(children))
    if tagged:
        o["tag"] = "Interactable"
    return o


def clear_up(name, p, children, size=(1.6, 1.6, 1.6), interact=True, delay=1.0):
    """A Disactive: interacting (or, untagged, walking in) hides it with what it shows (dust,
    leaves, a mess) and advances the task, DELAY seconds before the end cut-scene if last."""
    comp = {"type": "Disactive", "CheckPointUpdate": True, "Destroy": False, "Delay": delay}
    return _zone(name, p, size, comp, interact, children)


def put_right(name, p, shows, size=(1.6, 1.6, 1.6), interact=True, delay=1.0):
    """An ObjectActive: interacting (or walking in) shows SHOWS (a made bed, a laid table) and
    advances the task. It fires on every visit, so it belongs in its task's group."""
    comp = {"type": "ObjectActive", "ObjectToActive": r(shows), "UpdateCheckPoint": True, "Delay": delay}
    return _zone(name, p, size, comp, interact, [])


def finish_line(name, p, size, kind):
    """A walk-in end of the level: "LevelTrigger" plays the end cut-scene, "TriggerLevelCom"
    opens the complete panel. Both react to the player only."""
    return obj(name, at(p, size[1] / 2), layer=ZONE_LAYER, comps=[trigger(size), {"type": kind}], children=[
        shape("Glow", [0, -size[1] / 2 + 0.01, 0], [size[0], 0.01, size[2]], M["marker_glow"], shadows=False)])


def stand(name, p, size, look="steel"):
    """A static table-like stand on the "Default" layer (not ground: a cake on it stays put)."""
    w, h, d = size
    return box(name, at(p, h / 2), [w, h, d], look, static=False)
