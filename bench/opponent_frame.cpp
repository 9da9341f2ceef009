// One headless gameplay frame in the real "Gameplay" scene (Cat Mode level 0) with the owner
// patrolling its living-room route, and with a chase in progress: the cat stands still 3.5 m
// along the navmesh from the owner, who runs at it (the attack kept from arming) and is put back
// at its start each time it has closed to 1.5 m, so the chase never ends.
// The owner gets the patrol, eyes and cone the content is to carry (docs/opponent.md) before the
// level starts. Frames at a fixed 1/60 s; the scene load and navmesh bake are outside the timing.
//   build/bench/opponent_frame --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*frameStep*'
//       build/bench/opponent_frame --benchmark_filter=Chasing   (instructions / 6000 frames)
#include "gameplay/gameplay_handler.h"
#include "opponent/field_of_view.h"
#include "opponent/mypatrol.h"
#include "player/movement_controller.h"

#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;

struct Level {
    std::unique_ptr<hb::LogCapture> log;
    std::unique_ptr<hb::Engine> engine;
    mypatrol* patrol = nullptr;
    hb::SceneObject* player = nullptr;
};

// The owner as the content is to dress it (unless BARE: the frame before the opponent was
// built), then the level started and two seconds played.
Level startLevel(bool bare = false) {
    hb::setLogToStderr(false);
    hb::Application::setHeadless(true);
    std::string err;
    hb::loadBuildSettings(&err);
    Level l;
    l.log = std::make_unique<hb::LogCapture>();
    l.engine = std::make_unique<hb::Engine>();
    l.engine->loadSceneImmediate("Gameplay");
    GameplayHandler* gh = GameplayHandler::instance.get();
    hb::SceneObject* owner = gh && !gh->EnemyAi.empty() ? gh->EnemyAi[0].get() : nullptr;
    if (!owner) {
        std::fprintf(stderr, "no owner in the Gameplay scene\n");
        std::exit(1);
    }
    l.patrol = owner->getComponent<mypatrol>();
    if (bare) {
        for (int i = 0; i < 120; ++i)
            l.engine->tick(kFrame);
        return l;
    }
    if (!l.patrol) {
        l.patrol = owner->addComponent<mypatrol>();
        l.patrol->WalkSpeed = 1.2f;
        l.patrol->ChaseSpeed = 2.8f;
        l.patrol->MaxChaseDis = 4.5f;
        l.patrol->MinChaseDis = 1.2f;
        l.patrol->AttackDis = 1.3f;
    }
    if (!owner->getComponent<fieldOfView>()) {
        auto* eyes = owner->addComponent<fieldOfView>();
        eyes->viewRadius = 5;
        eyes->viewAngle = 70;
        eyes->meshResolution = 0.3f;
        eyes->targetmask.bits = 1u << hb::layerFromName("Player");
        eyes->obstaclemask.bits = 1u;
        if (hb::SceneObject* cone = owner->find("VisionCone")) {
            cone->transform.localPosition = {0, 0.04f, 0};
            cone->transform.localRotation = hb::Quat(1, 0, 0, 0);
            cone->transform.localScale = hb::Vec3(1);
            eyes->viewMeshFilter = cone->getComponent<hb::MeshRenderer>();
        }
    }
    for (int i = 0; i < 120; ++i)
        l.engine->tick(kFrame);
    l.player = gh->CurrentPlayer.get();
    l.log->clear(); // what the level says from here on is what counts
    if (auto* move = l.player ? l.player->getComponent<MovementController>() : nullptr)
        move->setEnabled(false);
    return l;
}

// One frame. With a chase, the owner goes back to where it began once it has closed in. Kept out
// of line so callgrind can count it alone (--toggle-collect='*frameStep*').
[[gnu::noinline]] void frameStep(Level& l, const hb::Vec3* chaseStart) {
    if (chaseStart && l.patrol->Playerdis < 1.5f) l.patrol->transform().setPosition(*chaseStart);
    l.engine->tick(kFrame);
}

// Puts the cat 3.5 m along the navmesh from the owner; returns where the owner stands.
hb::Vec3 setUpChase(Level& l) {
    const hb::Vec3 start = l.patrol->transform().position();
    std::vector<hb::Vec3> corners;
    hb::navigation().calculatePath(start, l.player->transform.position(), corners);
    hb::Vec3 at = start;
    float left = 3.5f;
    for (size_t i = 1; i < corners.size() && left > 0; ++i) {
        const float leg = glm::length(corners[i] - corners[i - 1]);
        at = corners[i - 1] + (corners[i] - corners[i - 1]) * std::min(1.0f, left / leg);
        left -= leg;
    }
    l.player->transform.setPosition(at);
    l.patrol->CantAttack = true; // a chase, not a catch
    return start;
}

void report(benchmark::State& state, const Level& l) {
    if (!l.patrol) return;
    int warnings = 0;
    for (const auto& line : l.log->lines())
        if (line.level == hb::LogLevel::Warning) {
            ++warnings;
            std::fprintf(stderr, "warning: %s\n", line.text.c_str());
        }
    state.counters["warnings"] = warnings;
    state.counters["node"] = l.patrol->currentNode;
    state.counters["playerdis"] = l.patrol->Playerdis;
    state.counters["chasing"] = l.player && l.patrol->target.get() == l.player;
}

} // namespace

static void BM_GameplayFrameOpponentPatrolling(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "hb_bench_opponent_frame";
    hb::Application::setDataDir(dir.string());
    Level l = startLevel();
    if (l.player) l.player->transform.setPosition({2, 0.02f, 30}); // out in the garden, far off
    for (auto _ : state)
        frameStep(l, nullptr);
    report(state, l);
}
BENCHMARK(BM_GameplayFrameOpponentPatrolling)->Unit(benchmark::kMicrosecond)->Iterations(6000);

static void BM_GameplayFrameOpponentChasing(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "hb_bench_opponent_frame";
    hb::Application::setDataDir(dir.string());
    Level l = startLevel();
    const hb::Vec3 start = setUpChase(l);
    for (auto _ : state)
        frameStep(l, &start);
    report(state, l);
}
BENCHMARK(BM_GameplayFrameOpponentChasing)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// The same frame with the owner as the scene has it without its patrol (shown, standing still).
static void BM_GameplayFrameOpponentBare(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "hb_bench_opponent_frame";
    hb::Application::setDataDir(dir.string());
    Level l = startLevel(true);
    for (auto _ : state)
        frameStep(l, nullptr);
}
BENCHMARK(BM_GameplayFrameOpponentBare)->Unit(benchmark::kMicrosecond)->Iterations(6000);

BENCHMARK_MAIN();
