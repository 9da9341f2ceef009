"""The levels: one module per level (m0l<n> for Cat Mode, m1l<n> for Maid Mode), each with a
LEVEL record of named fields and, where the level has its own props, a props() builder. This
package turns them into each level's objects under Levels/<Mode>/M<m>L<n> and the catalogue's
level records. Positions are (x, z) on the floor (y 0) unless three numbers are given."""

import importlib
from dataclasses import dataclass, field
from typing import Callable, List, Optional, Tuple

from ..model import Record, add, empty, r, rl, use
from .walkable import walkable

OPPONENT = ("walks", "talks", "treadmill")  # what the level's opponent does


@dataclass
class Task:
    text: str                                   # the objective while the task is current
    marker: Optional[Tuple[float, float]] = None  # (x, z) of its marker and guidance target


@dataclass
class Props:
    """What a level's props() gives back: objects shown once the level has started, and the
    level's special pickable object."""
    shown: List[dict] = field(default_factory=list)
    pickable: Optional[dict] = None


@dataclass
class Level:
    title: str
    time: float                          # time limit, seconds
    start: Tuple[float, float, float]    # the player's start: x, z, yaw
    objective: str                       # shown while the level is set up
    tasks: List[Task]
    route: str                           # the opponent's route (ROUTES)
    opponent: str                        # one of OPPONENT
    start_cut: Optional[str] = None      # cut-scene names (cutscenes.py)
    end_cut: Optional[str] = None
    props: Optional[Callable] = None     # props(P, T, level_root) -> Props

    def __post_init__(self):
        if self.opponent not in OPPONENT:
            raise ValueError("%s: opponent is one of %s, not %r" % (self.title, OPPONENT, self.opponent))


class LevelError(Exception):
    """A level module that cannot be built: one line naming the level and what is wrong."""


class MissingObject(KeyError):
    """A name looked up among the scene's objects (P) that no part of the scene built."""

    def __init__(self, name):
        super().__init__(name)
        self.name = name


class Places(dict):
    """The objects parts of the scene refer to, by name; a name nobody built is a MissingObject."""

    def __missing__(self, key):
        raise MissingObject(key)


CAT_LEVELS = 20
MAID_LEVELS = 5


def load(mode):
    count = CAT_LEVELS if mode == 0 else MAID_LEVELS
    return [importlib.import_module("%s.m%dl%d" % (__name__, mode, n)).LEVEL for n in range(count)]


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
    "GarageOut": [(5.2, 1.2, 180), (5.2, -3.0, 0)],  # through the garage door and back
}


def p3(p):
    return [p[0], 0, p[1]] if len(p) <= 3 else [p[0], p[1], p[2]]


def yaw_of(p):
    return p[2] if len(p) == 3 else (p[3] if len(p) == 4 else 0)


# (title, time, start (x, z, yaw), start objective, [(task text, marker (x, z) or None)],


def build_routes(P):
    routes = empty("Waypoints")
    P["Routes"] = {}
    for name, pts in ROUTES.items():
        grp = empty(name)
        wps = [empty("WP%d" % i, p3(p), [0, yaw_of(p), 0]) for i, p in enumerate(pts)]
        add(grp, *wps)
        add(routes, grp)
        P["Routes"][name] = wps
    return routes


def level_start(level):
    """(position, rotation) of the player's start."""
    x, z, yaw = level.start
    return [x, 0.02, z], [0, yaw, 0]


def where(mode, number, level):
    return "levels/m%dl%d.py (%s)" % (mode, number, level.title)


def check_targets(name, level):
    """Every task has a target on the floor, or (a level not laid out yet) none has one."""
    x, z, _ = level.start
    if not walkable(x, z):
        raise LevelError("%s: the player start (%g, %g) is off the navmesh" % (name, x, z))
    missing = [i for i, t in enumerate(level.tasks) if t.marker is None]
    if missing and len(missing) < len(level.tasks):
        i = missing[0]
        raise LevelError("%s: task %d %r has no target (marker)" % (name, i, level.tasks[i].text))
    for i, t in enumerate(level.tasks):
        if t.marker is not None and not walkable(*t.marker):
            raise LevelError("%s: task %d's target (%g, %g) is off the navmesh" % (name, i, t.marker[0], t.marker[1]))
    return not missing


def named(name, table, what, key):
    if key is not None and key not in table:
        raise LevelError("%s: names a missing %s '%s'" % (name, what, key))
    return table[key] if key is not None else None


def build_level(P, T, mode, number, level):
    name = where(mode, number, level)
    laid_out = check_targets(name, level)
    route = named(name, P["Routes"], "route", level.route)
    for i, p in enumerate(ROUTES.get(level.route, [])):
        x, z = p[0], p[-2] if len(p) == 4 else p[1]
        if not walkable(x, z):
            raise LevelError("%s: waypoint %d (%g, %g) of route '%s' is off the navmesh" % (name, i, x, z, level.route))
    start_cut = named(name, P["Cuts"], "cut-scene", level.start_cut)
    end_cut = named(name, P["Cuts"], "cut-scene", level.end_cut)
    lh = empty("M%dL%d" % (mode, number), active=False)
    pos, rot = level_start(level)
    st = empty("PlayerStart", pos, rot)
    add(lh, st)
    groups, targets = [], []
    if laid_out:
        tg = empty("Tasks")
        for ti, task in enumerate(level.tasks):
            marker = use(T["task_marker"], "Marker", [task.marker[0], 0, task.marker[1]])
            groups.append(empty("Task%d" % ti, active=(ti == 0), children=[marker]))
            targets.append(marker)
        add(tg, *groups)
        add(lh, tg)
    else:
        P.setdefault("LevelsNotLaidOut", []).append("m%dl%d" % (mode, number))
    try:
        props = level.props(P, T, lh) if level.props else Props()
    except MissingObject as e:
        raise LevelError("%s: names a missing object '%s'" % (name, e.name)) from None
    record = Record(
        "Levels",
        TasksDescription=[t.text for t in level.tasks],
        TaskswiseThings=rl(groups),
        ThingsToActive=rl(props.shown),
        StartObjective=level.objective,
        PlayerPos=r(st),
        EnemyWayPoints=rl(route),
        IsWalking=level.opponent == "walks",
        IsTalking=level.opponent == "talks",
        IsOnTreadmill=level.opponent == "treadmill",
        StartCutCam=r(start_cut),
        EndCutCam=r(end_cut),
        LevelHandler=r(lh),
        Time=float(level.time),
        DestinationTarget=rl(targets),
        PickableObject=r(props.pickable))
    return lh, record


def build_levels(P, T):
    """The Levels tree; P["LevelRecords"][mode] holds the catalogue's records."""
    root = empty("Levels")
    P["LevelRecords"] = {}
    for mode, mname in [(0, "CatMode"), (1, "MaidMode")]:
        mroot = empty(mname)
        add(root, mroot)
        records = []
        for number, level in enumerate(load(mode)):
            lh, record = build_level(P, T, mode, number, level)
            add(mroot, lh)
            records.append(record)
        P["LevelRecords"][mode] = records
    return root


def task_group(lh, index):
    """The content group of task INDEX of the level whose root is LH (shown only while that task
    is current), for a props() builder to put the task's own objects in."""
    for child in lh.get("children", []):
        if child["name"] == "Tasks":
            return child["children"][index]
    raise ValueError("%s has no task groups (every task needs a marker)" % lh["name"])
