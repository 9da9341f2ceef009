// A headless frame of the real "Gameplay" scene (cat level 0 in play) with ten loose rigid
// bodies on the living-room floor: at rest (asleep), against the same frame with all ten kept
// in motion the way the character's pushes move them (a horizontal velocity set every frame).
//   build/bench/loose_bodies --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

struct Scene {
    std::unique_ptr<hb::Engine> engine;
    std::vector<hb::Rigidbody*> bodies;
};

Scene gameplayWithTenBodies() {
    hb::setLogToStderr(false);
    const auto dir = std::filesystem::temp_directory_path() / "hb_bench_loose_bodies";
    hb::Application::setDataDir(dir.string());
    hb::Application::setHeadless(true);
    std::string err;
    hb::loadBuildSettings(&err);
    Scene s;
    s.engine = std::make_unique<hb::Engine>();
    s.engine->loadSceneImmediate("Boot");
    s.engine->tick(1.0f / 60);
    s.engine->loadSceneImmediate("Gameplay");
    for (int f = 0; f < 300; ++f) // the level is set up and the player placed
        s.engine->tick(1.0f / 60);
    for (int k = 0; k < 10; ++k) {
        hb::SceneObject* o = s.engine->createObject("LooseBox");
        o->transform.localPosition = {15.5f + float(k % 5) * 0.8f, 0.2f, 6.0f + float(k / 5) * 0.8f};
        o->addComponent<hb::BoxCollider>()->size = {0.35f, 0.35f, 0.35f};
        auto* rb = o->addComponent<hb::Rigidbody>();
        rb->mass = 1.5f;
        rb->drag = 0.5f;
        s.bodies.push_back(rb);
    }
    for (int f = 0; f < 240; ++f) // they settle and fall asleep
        s.engine->tick(1.0f / 60);
    return s;
}

void BM_GameplayFrameTenBodiesAtRest(benchmark::State& state) {
    Scene s = gameplayWithTenBodies();
    for (auto _ : state)
        s.engine->tick(1.0f / 60);
    int sleeping = 0;
    for (hb::Rigidbody* rb : s.bodies)
        sleeping += rb->isSleeping() ? 1 : 0;
    state.counters["asleep"] = sleeping;
}
BENCHMARK(BM_GameplayFrameTenBodiesAtRest)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_GameplayFrameTenBodiesMoving(benchmark::State& state) {
    Scene s = gameplayWithTenBodies();
    int frame = 0;
    for (auto _ : state) {
        // Each body is pushed round a small circle, so they keep sliding and bumping.
        const float a = float(frame++) * 0.05f;
        for (size_t k = 0; k < s.bodies.size(); ++k)
            s.bodies[k]->setVelocity({1.5f * std::cos(a + float(k)), 0, 1.5f * std::sin(a + float(k))});
        s.engine->tick(1.0f / 60);
    }
}
BENCHMARK(BM_GameplayFrameTenBodiesMoving)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace

BENCHMARK_MAIN();
