// Background load of the Gameplay scene, from the request to the scene in place, headless.
// The first run bakes the navmesh into the data folder's cache; the timed runs load it.
//   build/bench/gameplay_load --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"

#include <benchmark/benchmark.h>

#include <filesystem>

static void BM_GameplayBackgroundLoad(benchmark::State& state) {
    hb::setLogToStderr(false);
    const auto dir = std::filesystem::temp_directory_path() / "hb_bench_gameplay_load";
    hb::Application::setDataDir(dir.string());
    hb::Application::setHeadless(true);
    std::string err;
    hb::loadBuildSettings(&err);
    {
        hb::Engine warm; // bakes and caches the navmesh once
        warm.loadSceneImmediate("Gameplay");
        warm.tick(1.0f / 60);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<hb::Engine>();
        e->loadSceneImmediate("Boot");
        e->tick(1.0f / 60);
        state.ResumeTiming();
        auto op = e->loadSceneAsync("Gameplay");
        int frames = 0;
        while (!op->isDone() && frames < 10000) {
            e->tick(1.0f / 60);
            ++frames;
        }
        state.counters["frames"] = frames;
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameplayBackgroundLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
