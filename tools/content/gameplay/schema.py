"""The registered types, as the game binary reports them (`housebound --print-schema`).

The generator writes only what the binary registers: a component, record, field or called
method the binary does not know is an error, never a silent omission. Types of features that are
not built yet may be named in PENDING: while the binary does not register one, the components of
that type and the calls into it are left out of the output (the scene loader rejects a component
of an unknown type, which would fail the whole scene) and listed in the generator's report; once
the binary registers it, it is written and checked like every other type.
"""

import json
import subprocess

# Types of later features that content may already use. Keep it short and explicit: a name here
# is not checked for typos until the binary registers it.
PENDING = frozenset({
})

ARG_KINDS = ("none", "int", "float", "bool", "string")


class SchemaError(Exception):
    pass


class Schema:
    def __init__(self, doc, pending=PENDING):
        if not isinstance(doc, dict) or not isinstance(doc.get("types"), list):
            raise SchemaError("the schema is not {\"types\": [...]}")
        self.types = {}
        for t in doc["types"]:
            if not (isinstance(t, dict) and isinstance(t.get("name"), str) and t.get("kind") in ("behaviour", "record")
                    and all(isinstance(t.get(k), list) for k in ("bases", "fields", "methods"))):
                raise SchemaError("a type of the schema is not {name, kind, bases, fields, methods}: %.80s" % t)
            self.types[t["name"]] = t
        self.pending = frozenset(pending)

    @classmethod
    def from_binary(cls, binary):
        try:
            run = subprocess.run([binary, "--print-schema"], capture_output=True, text=True, timeout=60)
        except (OSError, subprocess.SubprocessError) as e:
            raise SchemaError("cannot read the registered types from %s (build the game first?): %s" % (binary, e))
        if run.returncode != 0:
            raise SchemaError("%s --print-schema exited %d: %s" % (binary, run.returncode, run.stderr.strip()[:200]))
        out = run.stdout
        try:
            return cls(json.loads(out))
        except ValueError as e:
            raise SchemaError("%s --print-schema did not print JSON: %s" % (binary, e))

    def has(self, name):
        return name in self.types

    def is_pending(self, name):
        """A later feature's type that this binary does not register yet."""
        return name in self.pending and name not in self.types

    def _chain(self, name):
        seen, todo = [], [name]
        while todo:
            n = todo.pop(0)
            if n in seen or n not in self.types:
                continue
            seen.append(n)
            todo.extend(self.types[n].get("bases", []))
        return seen

    def kind(self, name):
        return self.types[name]["kind"]

    def has_field(self, name, field):
        return any(field in self.types[t]["fields"] for t in self._chain(name))

    def method_arg(self, name, method):
        """The argument kind of METHOD on type NAME (or a base), or None when it has none such."""
        for t in self._chain(name):
            for m in self.types[t]["methods"]:
                if m["name"] == method:
                    return m["arg"]
        return None
