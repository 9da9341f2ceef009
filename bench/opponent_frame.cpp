// One headless gameplay frame in the real "Gameplay" scene (Cat Mode level 0, kept in play: its
// countdown never runs out) with the owner patrolling its living-room route, and with a chase in progress:
// the cat stands still 3.5 m along the navmesh from the owner, who runs at it (the attack kept from arming)
// and is put back at its start each time it has closed to 1.5 m, so the chase never ends. Frames at a fixed
// 1/60 s; the scene load and navmesh bake are outside the timing.
//   build/bench/opponent_frame --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*frameStep*'
//       build/bench/opponent_frame --benchmark_filter=Chasing   (instructions / 6000 frames)
#include "gameplay/gameplay_handler.h"
#include "gameplay/time_handler.h"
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

// The level started with the owner as the content has it (BARE: its patrol and eyes switched
// off, so it stands on its first waypoint), then two seconds played.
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
    l.patrol = owner ? owner->getComponent<mypatrol>() : nullptr;
    auto* eyes = owner ? owner->getComponent<fieldOfView>() : nullptr;
    if (!l.patrol || !eyes) {
        std::fprintf(stderr, "the Gameplay scene's owner has no patrol and eyes\n");
        std::exit(1);
    }
    if (bare) {
        l.patrol->setEnabled(false);
        eyes->setEnabled(false);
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
// The countdown is topped up well before it runs out, so every frame is one of a level in play
// (a level whose time is up stops behind the extra-time offer, a much cheaper frame).
[[gnu::noinline]] void frameStep(Level& l, const hb::Vec3* chaseStart) {
    if (chaseStart && l.patrol->Playerdis < 1.5f) l.patrol->transform().setPosition(*chaseStart);
    if (TimeHandler* t = TimeHandler::instance.get(); t && t->check && t->timeLeft < 30) t->timeLeft += 60;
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
    const TimeHandler* t = TimeHandler::instance.get();
    state.counters["in_play"] = t && t->check && t->timeLeft > 0; // still counting down at the end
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

// The same frame with the owner's patrol and eyes switched off (shown, standing still).
static void BM_GameplayFrameOpponentBare(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "hb_bench_opponent_frame";
    hb::Application::setDataDir(dir.string());
    Level l = startLevel(true);
    for (auto _ : state)
        frameStep(l, nullptr);
}
BENCHMARK(BM_GameplayFrameOpponentBare)->Unit(benchmark::kMicrosecond)->Iterations(6000);

BENCHMARK_MAIN();
