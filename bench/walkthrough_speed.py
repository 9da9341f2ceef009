#!/usr/bin/env python3
"""How much faster than real time the headless game plays each level walkthrough.

Runs every tests/levels/mMlN_WHAT.scenario on the binary as its ctest does (headless, --level M:N,
a fresh data folder), with one line added before its `quit`: a dump of the game clock, which gives
the game time played. Every data folder starts with the navmesh cache a first run wrote, so no
run bakes the navmesh (the ctests do: about 0.25 s of each of their runs). The start-up of a run
(process, boot scene, store, audio clips, Gameplay load with that level, cached navmesh) is
measured for each level with a script that quits on the third frame of Gameplay, and "played" is
the walkthrough's run less that. Each run is made RUNS times and the lowest time is taken, as the
one least disturbed by whatever else the machine is doing.

    bench/walkthrough_speed.py build-rel/housebound [RUNS]      (default 5 runs of each)

Prints a Markdown table: game seconds, whole run (wall), played (wall, CPU), and the speeds.
"""
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = os.path.join(ROOT, "tests", "levels")


def run(binary, level, script, data, navcache=None):
    """One headless run: (wall s, CPU s of the child, stdout)."""
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    if navcache:
        shutil.copytree(navcache, os.path.join(data, "navcache"))
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    p = subprocess.run([binary, "--headless", "--data-dir", data, "--level", level, "--script", script],
                       capture_output=True, text=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if p.returncode != 0:
        sys.exit(f"{script} (level {level}) failed, exit {p.returncode}:\n{p.stderr[-2000:]}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, p.stdout


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    tmp = tempfile.mkdtemp(prefix="hb_walkthrough_speed_")
    data = os.path.join(tmp, "data")
    start_script = os.path.join(tmp, "start.scenario")
    with open(start_script, "w") as f:
        f.write("wait-scene Gameplay 40\nwait-frames 3\nquit\n")
    warm = os.path.join(tmp, "warm")
    run(binary, "0:0", start_script, warm) # writes the navmesh cache the other runs start with
    navcache = os.path.join(warm, "navcache")
    print("| walkthrough | game time | start-up, wall | run, wall | speed (whole run) | played, wall "
          "| speed (played, wall) | played, CPU | speed (played, CPU) |")
    print("|---|---|---|---|---|---|---|---|---|")
    slowest = None
    for name in sorted(os.listdir(LEVELS), key=lambda n: [int(x) if x.isdigit() else x for x in re.split(r"(\d+)", n)]):
        m = re.match(r"^m([01])l([0-9]+)_.*\.scenario$", name)
        if not m:
            continue
        level = f"{m.group(1)}:{m.group(2)}"
        with open(os.path.join(LEVELS, name)) as f:
            lines = f.read().splitlines()
        timed = os.path.join(tmp, name)
        with open(timed, "w") as f:
            for line in lines:
                if line.strip() == "quit":
                    f.write("dump @Time\n")
                f.write(line + "\n")
        start_wall, start_cpu = [], []
        for _ in range(runs):
            w, c, _ = run(binary, level, start_script, data, navcache)
            start_wall.append(w)
            start_cpu.append(c)
        sw, sc = min(start_wall), min(start_cpu)
        walls, cpus, game = [], [], None
        for _ in range(runs):
            w, c, out = run(binary, level, timed, data, navcache)
            walls.append(w)
            cpus.append(c)
            t = re.findall(r'"time":\s*([0-9.]+)', out)
            if t:
                game = float(t[-1])
        if game is None:
            sys.exit(f"{name}: no game time in the dump")
        w, c = min(walls), min(cpus)
        pw, pc = max(w - sw, 1e-6), max(c - sc, 1e-6)
        row = (f"| {name[:-9]} | {game:.1f} s | {sw:.3f} s | {w:.3f} s | {game / w:.0f}× | {pw:.3f} s | {game / pw:.0f}× "
               f"| {pc:.3f} s | {game / pc:.0f}× |")
        print(row, flush=True)
        if slowest is None or game / pw < slowest[0]:
            slowest = (game / pw, name[:-9])
    print(f"\nslowest played (wall): {slowest[1]} at {slowest[0]:.0f}×")
    shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
