"""The pieces a scene is built from, before it is checked and written (writer.py).

Objects are plain dicts in the scene file's own shape ({"name", "position", "components",
"children", ...}) without ids. A reference to another object is a Ref to that object's dict; the
writer gives every referenced object its id (ids.py). Data records held in fields are Records and
calls bound in content are Calls, so the writer knows which registered type each one names.
"""


class Ref:
    """A reference to the object dict TARGET of the same file; or, made by later(), to the
    object a name of PLACES holds once the whole scene is built."""

    __slots__ = ("_target", "_places", "_key")

    def __init__(self, target, places=None, key=None):
        self._target, self._places, self._key = target, places, key

    @property
    def target(self):
        if self._places is not None:
            return self._places[self._key]
        return self._target


def later(places, key):
    """A reference to PLACES[KEY], an object built after the one that refers to it."""
    return Ref(None, places, key)


class Record:
    """A data record of registered type TYPE (a field value such as a level or a material)."""

    __slots__ = ("type", "fields")

    def __init__(self, type_name, **fields):
        self.type = type_name
        self.fields = fields


class Call:
    """A call by name bound in content: a button's onClick entry, a timeline signal.
    TYPE_KEY is the key the content format uses for the component type ("type" for UI calls,
    "component" for timeline signals); LEAD holds keys written before the target (a signal's time)."""

    __slots__ = ("target", "method", "type", "arg", "type_key", "lead")

    def __init__(self, target, method, type_name, arg=None, type_key="type", lead=None):
        self.target, self.method, self.type, self.arg = target, method, type_name, arg
        self.type_key, self.lead = type_key, lead or {}


def r(o):
    """A reference to an object dict (or None)."""
    return None if o is None else Ref(o)


def rl(objs):
    return [Ref(o) for o in objs if o is not None]


def call(target, method, type_name, arg=None):
    return Call(r(target), method, type_name, arg)


def rnd(v):
    if isinstance(v, float):
        v = round(v, 4)
        if v == int(v):
            return int(v)
    return v


def vec(v):
    return [rnd(float(x)) for x in v]


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, layer=None, tag=None, active=None):
    o = {"name": name}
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


def empty(name, pos=None, rot=None, children=None, comps=None, active=None, layer=None):
    return obj(name, pos, rot, None, comps, children, active=active, layer=layer)


LAYER = {"Default": 0, "TransparentFX": 1, "Ignore Raycast": 2, "Water": 4, "UI": 5,
         "Ground": 8, "Player": 9, "Opponent": 10, "Interactable": 11}


def mask(*names):
    v = 0
    for n in names:
        v |= 1 << LAYER[n]
    return v


# Templates: written to templates/<path>.json; uses refer to them by path.
class Templates:
    def __init__(self):
        self.files = {}  # path -> root object
        self.uses = {}   # short name -> content path

    def define(self, path, root, short=None):
        self.files[path] = root
        p = "templates/" + path + ".json"
        self.uses[short or path.split("/")[-1]] = p
        return p

    def __getitem__(self, short):
        return self.uses[short]


def use(tpl, name, pos=None, rot=None, comps=None, children=None, overrides=None, active=None,
        layer=None, tag=None, scale=None):
    o = obj(name, pos, rot, scale, comps, children, layer=layer, tag=tag, active=active)
    o["template"] = tpl
    if overrides:
        o["overrides"] = overrides
    return o


def inner(use_obj, path):
    """The object at PATH inside the template copy USE_OBJ, as a target for references: an
    override entry that the writer gives an id."""
    ov = use_obj.setdefault("overrides", {})
    return ov.setdefault(path, {})
