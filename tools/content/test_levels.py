"""Checks of the level modules' builder: a level that names a missing object, a task without a
target, or a target off the floor fails the generator with one line naming the level and the
thing. Run: python3 -m unittest discover -s tools/content -p 'test_*.py' (ctest runs it)."""

import unittest

from gameplay import levels
from gameplay.house import task_marker_template
from gameplay.levels import Level, LevelError, Places, Task, build_level
from gameplay.levels.spots import task_group
from gameplay.model import Templates, empty


def build(level, number=2):
    T = Templates()
    task_marker_template(T)
    P = Places(Routes={"Hall": [empty("WP0")], "Test": []}, Cuts={"StartCut": empty("StartCut")})
    return build_level(P, T, 1, number, level)


def level(tasks, props=None, route="Hall", start=(11.5, 3.0, 0), start_cut=None):
    return Level(title="Test Day", time=100, start=start, objective="o", tasks=tasks, route=route,
                 opponent="walks", props=props, start_cut=start_cut)


def on_floor(*texts):
    return [Task(t, marker=(11.5, 5.0 + i)) for i, t in enumerate(texts)]


class LevelModulesFailWithOneLine(unittest.TestCase):
    def fails(self, lvl, *words):
        with self.assertRaises(LevelError) as e:
            build(lvl)
        line = str(e.exception)
        self.assertNotIn("\n", line)
        for w in ("levels/m1l2.py (Test Day)",) + words:
            self.assertIn(w, line)

    def test_a_missing_object_is_named(self):
        def props(P, T, lh):
            P["Trolley"]
        self.fails(level(on_floor("a", "b"), props), "missing object 'Trolley'")

    def test_a_missing_task_group_route_or_cut_scene_is_named(self):
        self.fails(level(on_floor("a"), lambda P, T, lh: task_group(lh, 3)), "missing object 'M1L2/Tasks/Task3")
        self.fails(level(on_floor("a"), route="Attic"), "missing route 'Attic'")
        self.fails(level(on_floor("a"), start_cut="StartCut_M9"), "missing cut-scene 'StartCut_M9'")

    def test_a_task_without_a_target_is_named(self):
        self.fails(level(on_floor("a") + [Task("Dust the shelf.")]), "task 1 'Dust the shelf.' has no target")

    def test_targets_and_starts_off_the_floor_are_named(self):
        cases = [((18.0, 27.0), "in the pool"), ((9.0, 12.0), "in the hall's west wall"),
                 ((40.0, 10.0), "past the fence"), ((15.0, 20.05), "in the north wall")]
        for spot, why in cases:
            with self.subTest(why):
                self.fails(level(on_floor("a") + [Task("b", marker=spot)]),
                           "task 1's target (%g, %g) is off the navmesh" % spot)
        self.fails(level(on_floor("a"), start=(21.0, 27.5, 0)), "player start (21, 27.5) is off the navmesh")
        levels.ROUTES["Test"] = [(14.0, 4.55), (14.0, 5.5, 90)]  # a doorway is floor, its jamb is not
        try:
            self.fails(level(on_floor("a"), route="Test"), "waypoint 1 (14, 5.5) of route 'Test' is off the navmesh")
        finally:
            del levels.ROUTES["Test"]

    def test_a_level_not_laid_out_builds_and_is_listed(self):
        T = Templates()
        task_marker_template(T)
        P = Places(Routes={"Hall": []}, Cuts={})
        build_level(P, T, 0, 7, level([Task("a"), Task("b")]))
        self.assertEqual(P["LevelsNotLaidOut"], ["m0l7"])

    def test_every_level_of_the_game_builds(self):
        notes = []
        from gameplay import scene
        scene.build(notes)
        for mode, count in ((0, levels.CAT_LEVELS), (1, levels.MAID_LEVELS)):
            self.assertEqual(len(levels.load(mode)), count)
        self.assertFalse([n for n in notes if "m1l" in n], "every maid level is laid out: %s" % notes)


if __name__ == "__main__":
    unittest.main()
