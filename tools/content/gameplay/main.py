"""Command line of the Gameplay generator (tools/content/gen_gameplay.py)."""

import argparse
import filecmp
import os
import shutil
import sys
import tempfile

from . import scene, tutorial
from .levels import LevelError
from .schema import Schema, SchemaError
from .writer import Report, build_file, dump

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


# Folders of content/ whose every file the generator writes, and its scenes.
OWNED_FOLDERS = ("templates/characters", "templates/props", "templates/ui")
SCENES = ("scenes/Gameplay.json", "scenes/MainMenuTutorial.json")


def generate(schema):
    """{relative path: text} of every file the generator owns, and the report."""
    report = Report()
    objects, T = scene.build(report.notes)
    files = {"scenes/Gameplay.json": dump({"objects": build_file("scenes/Gameplay.json", objects, schema, report)})}
    # The tutorial plays in the same house with the same templates.
    objects = tutorial.build(T, scene.CLIPS)
    files["scenes/MainMenuTutorial.json"] = dump(
        {"objects": build_file("scenes/MainMenuTutorial.json", objects, schema, report)})
    for path, root in sorted(T.files.items()):
        name = "templates/%s.json" % path
        if not name.startswith(tuple(f + "/" for f in OWNED_FOLDERS)):
            report.errors.append("%s: a template outside %s (add its folder to OWNED_FOLDERS)"
                                 % (name, ", ".join(OWNED_FOLDERS)))
        files[name] = dump({"object": build_file(name, [root], schema, report)[0]})
    return files, report


def owned(folder):
    """The files under FOLDER that are the generator's: its scenes and their templates."""
    out = [s for s in SCENES if os.path.isfile(os.path.join(folder, s))]
    for sub in OWNED_FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(folder, sub)):
            for n in names:
                out.append(os.path.relpath(os.path.join(dirpath, n), folder).replace(os.sep, "/"))
    return sorted(out)


def write(files, out):
    for rel, text in files.items():
        p = os.path.join(out, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "w", encoding="utf-8") as f:
            f.write(text)


def check(files, content):
    """Regenerates into a temporary folder and compares it with CONTENT; the differing files."""
    tmp = tempfile.mkdtemp(prefix="hb-content-")
    try:
        write(files, tmp)
        ours, theirs = set(files), set(owned(content))
        differ = sorted(theirs - ours) + sorted(ours - theirs)
        for rel in sorted(ours & theirs):
            if not filecmp.cmp(os.path.join(tmp, rel), os.path.join(content, rel), shallow=False):
                differ.append(rel)
        return sorted(differ)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main(argv=None):
    ap = argparse.ArgumentParser(prog="gen_gameplay.py", description=__doc__)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "housebound"),
                    help="the game binary whose registered types the content may use (default build/housebound)")
    ap.add_argument("--out", default=os.path.join(ROOT, "content"), help="content folder to write (default content/)")
    ap.add_argument("--check", action="store_true",
                    help="write nothing: regenerate into a temporary folder and list the files that differ from --out")
    args = ap.parse_args(argv)
    try:
        schema = Schema.from_binary(args.binary)
    except SchemaError as e:
        print("gen_gameplay: %s" % e, file=sys.stderr)
        return 2
    try:
        files, report = generate(schema)
    except LevelError as e:
        print("gen_gameplay: %s" % e, file=sys.stderr)
        return 1
    for note in report.notes:
        print(note)
    if report.errors:
        for e in report.errors:
            print("gen_gameplay: %s" % e, file=sys.stderr)
        print("gen_gameplay: %d unknown name(s); nothing written" % len(report.errors), file=sys.stderr)
        return 1
    if report.left_out:
        print("left out until the game registers them: " + ", ".join(sorted(report.left_out)))
    if args.check:
        differ = check(files, args.out)
        if differ:
            print("gen_gameplay: %s differs from the generator's output; run python3 tools/content/gen_gameplay.py:"
                  % args.out, file=sys.stderr)
            for rel in differ:
                print("  " + rel, file=sys.stderr)
            return 1
        print("%s matches the generator (%d files)" % (args.out, len(files)))
        return 0
    write(files, args.out)
    print("wrote %d files under %s" % (len(files), args.out))
    # Files it no longer writes are left for a person to remove (the content test lists them).
    for rel in sorted(set(owned(args.out)) - set(files)):
        print("no longer generated, remove it if nothing else uses it: %s" % rel)
    return 0
