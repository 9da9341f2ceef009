#!/usr/bin/env python3
"""How much faster than real time the headless game plays each level walkthrough.

Runs every tests/levels/mMlN_WHAT.scenario on the binary as its ctest does (headless, --level M:N,
a fresh data folder), with one line added before its `quit`: a dump of the game clock, which gives
the game time played. Every data folder starts with the navmesh cache a first run wrote, so no
run bakes the navmesh (the ctests do: about 0.25 s of each of their runs). "Played" is what the
game itself reports at the end of a headless run: the wall and CPU time of the frames that began
and ended in the Gameplay scene, so the process start, the boot scene and the frames that loaded
Gameplay are left out. Each run is made RUNS times and the lowest time is taken, as the one least
disturbed by whatever else the machine is doing.

    bench/walkthrough_speed.py build-rel/housebound [RUNS]      (default 5 runs of each)

Prints a Markdown table: game seconds, whole run (wall), played (frames, wall, CPU), and the speeds.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = os.path.join(ROOT, "tests", "levels")


def run(binary, level, script, data, navcache=None):
    """One headless run: (wall s, what it printed)."""
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    if navcache:
        shutil.copytree(navcache, os.path.join(data, "navcache"))
    start = time.perf_counter()
    p = subprocess.run([binary, "--headless", "--data-dir", data, "--level", level, "--script", script],
                       capture_output=True, text=True)
    wall = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit(f"{script} (level {level}) failed, exit {p.returncode}:\n{p.stderr[-2000:]}")
    return wall, p.stdout + p.stderr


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
    print("| walkthrough | game time | run, wall | speed (whole run) | played frames | played, wall "
          "| speed (played, wall) | played, CPU | speed (played, CPU) |")
    print("|---|---|---|---|---|---|---|---|---|")
    slowest = None
    played_re = re.compile(r"Played (\d+) frames of 'Gameplay' \(([0-9.]+) s of game time\) in ([0-9.]+) ms wall, "
                           r"([0-9.]+) ms CPU")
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
        walls, played, game = [], [], None
        for _ in range(runs):
            w, out = run(binary, level, timed, data, navcache)
            walls.append(w)
            t = re.findall(r'"time":\s*([0-9.]+)', out)
            if t:
                game = float(t[-1])
            p = played_re.search(out)
            if not p:
                sys.exit(f"{name}: the run did not report its played frames")
            played.append((int(p.group(1)), float(p.group(2)), float(p.group(3)) / 1e3, float(p.group(4)) / 1e3))
        if game is None:
            sys.exit(f"{name}: no game time in the dump")
        w = min(walls)
        frames, pgame = played[0][0], played[0][1]
        pw, pc = min(p[2] for p in played), min(p[3] for p in played)
        row = (f"| {name[:-9]} | {game:.1f} s | {w:.3f} s | {game / w:.0f}× | {frames} | {pw * 1e3:.1f} ms "
               f"| {pgame / pw:.0f}× | {pc * 1e3:.1f} ms | {pgame / pc:.0f}× |")
        print(row, flush=True)
        if slowest is None or pgame / pw < slowest[0]:
            slowest = (pgame / pw, name[:-9])
    print(f"\nslowest played (wall): {slowest[1]} at {slowest[0]:.0f}×")
    shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
