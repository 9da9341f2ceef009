"""Spots the cat levels place: a walk-in that shows something and advances the task, and a thing
the cat uses (interact) that goes and advances the task. Each belongs in the content group of
its task (levels.task_group), so it is live only while that task is current."""

from ..model import empty, r


def reached(name, pos, size, shows=None, delay=0.0):
    """A walk-in volume (no tag: entering it is the step) whose ObjectActive shows SHOWS."""
    x, z = pos[0], pos[-1]
    y = pos[1] if len(pos) == 3 else size[1] / 2
    comp = {"type": "ObjectActive", "UpdateCheckPoint": True, "Delay": delay}
    if shows is not None:
        comp["ObjectToActive"] = r(shows)
    return empty(name, [x, y, z], comps=[{"type": "BoxCollider", "size": list(size), "isTrigger": True}, comp])


def used(name, pos, reach, children, delay=0.0):
    """A thing the cat uses with the interact button: its Disactive hides it and advances the task."""
    o = empty(name, list(pos), comps=[
        {"type": "BoxCollider", "size": list(reach), "isTrigger": True},
        {"type": "Disactive", "CheckPointUpdate": True, "Destroy": False, "Delay": delay}], children=children)
    o["tag"] = "Interactable"
    return o


def sparkle(name, pos):
    """A brief burst of light where a step was done (what a walk-in shows)."""
    return empty(name, list(pos), [-90, 0, 0], active=False, comps=[
        {"type": "ParticleEmitter", "rate": 0, "burst": 36, "lifetime": 0.9, "speed": 1.5, "spread": 60,
         "size": 0.07, "gravity": 1, "color": [1, 0.9, 0.4, 1], "endColor": [1, 0.6, 0.3, 0], "additive": True,
         "loop": False}])
