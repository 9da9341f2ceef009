"""Checks of the Gameplay generator's writer: unknown names fail, pending types wait, ids follow
paths. Run: python3 -m unittest discover -s tools/content -p 'test_*.py' (ctest runs it)."""

import unittest

from gameplay.model import Call, Record, obj, r
from gameplay.schema import Schema
from gameplay.writer import Report, build_file

SCHEMA = {"types": [
    {"name": "Lamp", "kind": "behaviour", "bases": ["Glow"], "fields": ["target", "colour"],
     "methods": [{"name": "Dim", "arg": "float"}, {"name": "Off", "arg": "none"}]},
    {"name": "Glow", "kind": "behaviour", "bases": [], "fields": ["strength"], "methods": []},
    {"name": "Shade", "kind": "record", "bases": [], "fields": ["tint"], "methods": []},
    {"name": "Button", "kind": "behaviour", "bases": [], "fields": ["onClick"], "methods": []},
]}


def write(objects, pending=(), types=SCHEMA):
    report = Report()
    out = build_file("scenes/Test.json", objects, Schema(types, pending), report)
    return out, report


class UnknownNamesFail(unittest.TestCase):
    def test_each_unknown_name_is_one_error_naming_the_object(self):
        lamp = obj("Lamp")
        cases = [
            ({"type": "Lmap"}, "component type 'Lmap' is not registered"),
            ({"type": "Shade"}, "component type 'Shade' is not registered"),  # a record is no component
            ({"type": "Lamp", "colur": 1}, "component 'Lamp' has no field 'colur'"),
            ({"type": "Lamp", "colour": Record("Shade", tnt=1)}, "record 'Shade' has no field 'tnt'"),
            ({"type": "Lamp", "colour": Record("Lamp")}, "record type 'Lamp' is not registered"),
            ({"type": "Button", "onClick": [Call(r(lamp), "Dimm", "Lamp")]}, "'Lamp' has no method 'Dimm'"),
            ({"type": "Button", "onClick": [Call(r(lamp), "Dim", "Lamp", "bright")]},
             "the method takes float, the content gives 'bright'"),
            ({"type": "Button", "onClick": [Call(r(lamp), "Off", "Lamp", 1)]}, "the method takes none"),
            ({"type": "Button", "onClick": [Call(r(lamp), "Off", "Lump")]}, "type 'Lump' is not registered"),
        ]
        for comp, message in cases:
            with self.subTest(message=message):
                _, report = write([lamp, obj("Room", children=[obj("Switch", comps=[comp])])])
                self.assertEqual(len(report.errors), 1, report.errors)
                self.assertIn("scenes/Test.json: object 'Room/Switch': ", report.errors[0])
                self.assertIn(message, report.errors[0])

    def test_fields_and_methods_of_bases_are_known(self):
        lamp = obj("Lamp", comps=[{"type": "Lamp", "strength": 2}])
        btn = obj("Btn", comps=[{"type": "Button", "onClick": [Call(r(lamp), "Dim", "Lamp", 1)]}])
        _, report = write([lamp, btn])
        self.assertEqual(report.errors, [])


class PendingTypes(unittest.TestCase):
    def test_a_pending_type_is_left_out_with_its_calls_until_registered(self):
        frame = obj("Frame")
        door = obj("Door", comps=[{"type": "Door", "locked": True, "frame": r(frame)},
                                  {"type": "Glow", "strength": 1}])
        btn = obj("Btn", comps=[{"type": "Button", "onClick": [Call(r(door), "Open", "Door")]}])
        out, report = write([door, btn, frame], pending={"Door"})
        self.assertEqual(report.errors, [])
        self.assertEqual(sorted(report.left_out), ["Door", "Door.Open"])
        self.assertEqual([c["type"] for c in out[0]["components"]], ["Glow"])
        self.assertEqual(out[1]["components"][0]["onClick"], [])
        self.assertNotIn("id", out[2], "a reference that was left out gives no id")

        registered = {"types": SCHEMA["types"] + [
            {"name": "Door", "kind": "behaviour", "bases": [], "fields": ["locked"], "methods": []}]}
        _, report = write([door, btn, frame], pending={"Door"}, types=registered)
        self.assertEqual(len(report.errors), 2, "checked like any type once registered: " + repr(report.errors))


class StableIds(unittest.TestCase):
    def scene(self, extra):
        target = obj("Target")
        room = obj("Room", children=extra + [target])
        return [room, obj("User", comps=[{"type": "Lamp", "target": r(target)}])]

    def test_an_added_sibling_keeps_every_id(self):
        a, _ = write(self.scene([]))
        b, _ = write(self.scene([obj("Chair"), obj("Table")]))
        self.assertEqual(a[0]["children"][-1]["id"], b[0]["children"][-1]["id"])
        self.assertEqual(a[1]["components"][0]["target"], b[1]["components"][0]["target"])
        self.assertNotIn("id", b[0]["children"][0], "only referenced objects carry ids")

    def test_a_reference_needs_a_unique_path_inside_the_file(self):
        twin = obj("Twin")
        _, report = write([obj("Room", children=[twin, obj("Twin")]),
                           obj("User", comps=[{"type": "Lamp", "target": r(twin)}])])
        self.assertIn("a path 2 objects share", report.errors[0])
        _, report = write([obj("User", comps=[{"type": "Lamp", "target": r(obj("Elsewhere"))}])])
        self.assertIn("outside this file", report.errors[0])


if __name__ == "__main__":
    unittest.main()
