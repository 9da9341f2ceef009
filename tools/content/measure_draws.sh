#!/bin/sh
# Draw calls of the Gameplay scene: builds tools/content/render_probe (the game's objects plus a
# stats-logging behaviour) against BUILD (default build-content), copies content/ to a scratch
# folder with a probe object added to the scene, and runs it under Xvfb at 1280x720.
#   tools/content/measure_draws.sh [BUILD] [QUALITY-ARGS...]
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build-content}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$BUILD"
LIBS=$(sed -n '/^build housebound:/,/LINK_LIBRARIES/p' build.ninja | sed -n 's/^  LINK_LIBRARIES = //p')
WHOLE=$(sed -n '/^build housebound:/,/LINK_LIBRARIES/p' build.ninja | sed -n 's/^  LINK_FLAGS = //p')
g++ -std=c++20 -O2 -I"$ROOT/src" -c "$ROOT/tools/content/render_probe.cpp" -o "$WORK/probe.o"
# shellcheck disable=SC2086
g++ -o "$WORK/probe" app/CMakeFiles/housebound.dir/*.o "$WORK/probe.o" $WHOLE $LIBS
cp -r "$ROOT/content" "$WORK/content"
python3 - "$WORK/content/scenes/Gameplay.json" <<'PY'
import json, sys
p = sys.argv[1]
d = json.load(open(p))
d["objects"].append({"name": "RenderStatsProbe", "components": [{"type": "RenderStatsProbe", "every": 60}]})
json.dump(d, open(p, "w"))
PY
mkdir -p "$WORK/data"
# Views: the cat at its level-0 start (hallway), the maid's first level after its cut-scene
# (hallway, other rig), the cat's garden level (patio, pool and garden in view).
cat > "$WORK/views.scenario" <<'SC'
wait-scene Gameplay 20
wait-frames 125
log "view: cat mode level 0"
set @GameManager ModeSelected 1
call @GameManager ChangeScene Gameplay
wait-frames 3
wait-scene Gameplay 20
wait 6
wait-frames 65
log "view: maid mode level 0"
set @GameManager ModeSelected 0
set @GameManager LevelSelected 1
call @GameManager ChangeScene Gameplay
wait-frames 3
wait-scene Gameplay 20
wait 7
wait-frames 65
log "view: cat mode level 1"
quit
SC
xvfb-run -a -s "-screen 0 1280x720x24" "$WORK/probe" --content "$WORK/content" --data-dir "$WORK/data" \
    --scene Gameplay --script "$WORK/views.scenario" 2>&1 | grep -E "render stats|view:|\[error\]" || true
