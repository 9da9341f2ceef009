"""Checks a built file against the schema, gives referenced objects their ids and writes JSON.

Every component, record, field and called method must be registered by the binary (schema.py);
a name it does not know is an error naming the object's path. References must point inside the
same file at an object whose path is unique there.
"""

import json

from .ids import stable_id
from .model import Call, Record, Ref


class ContentError(Exception):
    pass


class Report:
    def __init__(self):
        self.errors = []
        self.left_out = set()  # pending types left out of the output
        self.notes = []        # lines for the person running the generator


def _arg_fits(kind, arg):
    if arg is None:
        return kind == "none"
    if kind == "int":
        return isinstance(arg, int) and not isinstance(arg, bool)
    if kind == "float":
        return isinstance(arg, (int, float)) and not isinstance(arg, bool)
    if kind == "bool":
        return isinstance(arg, bool)
    if kind == "string":
        return isinstance(arg, str)
    return False


class _FileWriter:
    def __init__(self, name, schema, report):
        self.name, self.schema, self.report = name, schema, report
        self.paths = {}   # id(object dict) -> path
        self.counts = {}  # path -> how many objects have it
        self.ids = {}     # id(object dict) -> assigned id
        self.used = {}    # assigned id -> path

    def error(self, where, what):
        self.report.errors.append("%s: object '%s': %s" % (self.name, where, what))

    # 1. Paths of every object (and of every template child an override names).
    def index(self, objects, prefix=""):
        for o in objects:
            path = prefix + o["name"]
            self.paths[id(o)] = path
            self.counts[path] = self.counts.get(path, 0) + 1
            for sub, over in o.get("overrides", {}).items():
                self.paths[id(over)] = path + "/" + sub
                self.counts[path + "/" + sub] = self.counts.get(path + "/" + sub, 0) + 1
                self.index(over.get("children", []), path + "/" + sub + "/")
            self.index(o.get("children", []), path + "/")

    def ref_id(self, ref, where):
        key = id(ref.target)
        path = self.paths.get(key)
        if path is None:
            self.error(where, "a reference to an object outside this file ('%s')" % ref.target.get("name", "?"))
            return 0
        if key not in self.ids:
            if self.counts[path] > 1:
                self.error(where, "a reference to '%s', a path %d objects share" % (path, self.counts[path]))
            n = stable_id(path)
            if self.used.get(n, path) != path:
                self.error(where, "ids of '%s' and '%s' collide; rename one" % (path, self.used[n]))
            self.used[n] = path
            self.ids[key] = n
        return self.ids[key]

    # 2. Values: references become {"ref": id}, records and calls are checked.
    def value(self, v, where):
        if isinstance(v, Ref):
            return {"ref": self.ref_id(v, where)}
        if isinstance(v, Record):
            return self.record(v, where)
        if isinstance(v, dict):
            return {k: self.value(x, where) for k, x in v.items()}
        if isinstance(v, (list, tuple)):
            out = []
            for x in v:
                if isinstance(x, Call) and self.schema.is_pending(x.type):
                    self.report.left_out.add("%s.%s" % (x.type, x.method))
                    continue
                out.append(self.call(x, where) if isinstance(x, Call) else self.value(x, where))
            return out
        if isinstance(v, Call):
            return self.call(v, where)
        return v

    def record(self, rec, where):
        s = self.schema
        if not s.has(rec.type) or s.kind(rec.type) != "record":
            self.error(where, "record type '%s' is not registered" % rec.type)
            return {}
        out = {}
        for k, x in rec.fields.items():
            if x is None:
                continue
            if not s.has_field(rec.type, k):
                self.error(where, "record '%s' has no field '%s'" % (rec.type, k))
            out[k] = self.value(x, where)
        return out

    def call(self, c, where):
        s = self.schema
        label = "call '%s.%s'" % (c.type, c.method)
        if not s.has(c.type):
            self.error(where, label + ": type '%s' is not registered" % c.type)
        else:
            kind = s.method_arg(c.type, c.method)
            if kind is None:
                self.error(where, label + ": '%s' has no method '%s'" % (c.type, c.method))
            elif not _arg_fits(kind, c.arg):
                self.error(where, label + ": the method takes %s, the content gives %r" % (kind, c.arg))
        if c.target is None:
            self.error(where, label + ": no target")
        out = dict((k, self.value(x, where)) for k, x in c.lead.items())
        out["target"] = self.value(c.target, where) if c.target is not None else None
        if c.type_key == "type":  # a UI call: {target, method, type, arg}
            out["method"] = c.method
            out["type"] = c.type
        else:  # a timeline signal: {time, target, component, method}
            out[c.type_key] = c.type
            out["method"] = c.method
        if c.arg is not None:
            out["arg"] = c.arg
        return out

    def component(self, c, where):
        s, t = self.schema, c.get("type")
        if s.is_pending(t):
            self.report.left_out.add(t)
            return None
        if not s.has(t) or s.kind(t) != "behaviour":
            self.error(where, "component type '%s' is not registered" % t)
            return None
        out = {}
        for k, x in c.items():
            if k not in ("type", "enabled") and not s.has_field(t, k):
                self.error(where, "component '%s' has no field '%s'" % (t, k))
            out[k] = self.value(x, where)
        return out

    def components(self, comps, where):
        return [x for x in (self.component(c, where) for c in comps) if x is not None]

    # 3. The objects in the file's shape, ids first.
    def objects(self, objects):
        return [self.object(o) for o in objects]

    def object(self, o):
        where = self.paths[id(o)]
        out = {}
        if id(o) in self.ids:
            out["id"] = self.ids[id(o)]
        for k, v in o.items():
            if k == "components":
                comps = self.components(v, where)
                if comps:
                    out[k] = comps
            elif k == "children":
                out[k] = self.objects(v)
            elif k == "overrides":
                out[k] = {sub: self.override(over) for sub, over in v.items()}
            else:
                out[k] = self.value(v, where)
        return out

    def override(self, over):
        where = self.paths[id(over)]
        out = {}
        if id(over) in self.ids:
            out["id"] = self.ids[id(over)]
        for k, v in over.items():
            if k == "components":
                out[k] = self.components(v, where)
            elif k == "children":
                out[k] = self.objects(v)
            else:
                out[k] = self.value(v, where)
        return out

    def collect_refs(self, v, where):
        """Ids are given before writing, so an object referenced from later in the file has its
        id in front of its name as well."""
        if isinstance(v, Ref):
            if id(v.target) in self.paths:
                self.ref_id(v, where)
        elif isinstance(v, Record):
            self.collect_refs(v.fields, where)
        elif isinstance(v, Call):
            if not self.schema.is_pending(v.type):
                self.collect_refs(v.target, where)
                self.collect_refs(v.lead, where)
        elif isinstance(v, dict):
            if self.schema.is_pending(v.get("type")) and "name" not in v:
                return  # a component left out: its references make no ids
            for k, x in v.items():
                self.collect_refs(x, self.paths.get(id(x), where) if isinstance(x, dict) else where)
        elif isinstance(v, (list, tuple)):
            for x in v:
                self.collect_refs(x, self.paths.get(id(x), where) if isinstance(x, dict) else where)


def build_file(name, objects, schema, report):
    """The JSON-ready objects of one file."""
    w = _FileWriter(name, schema, report)
    w.index(objects)
    w.collect_refs(objects, name)
    return w.objects(objects)


def dump(doc):
    """Compact but diffable: one key per line."""
    return json.dumps(doc, indent=1, separators=(",", ": "), ensure_ascii=False) + "\n"
