// Navigation on the benchmark house (bench/physics_house.h, 30 m × 20 m): bake, cached load,
// path queries across the house and a crowd update with four walking agents.
#include "physics_house.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_system.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

using namespace hb;
namespace fs = std::filesystem;

namespace {

const std::string& benchDataDir() {
    static const std::string dir = [] {
        const fs::path p = fs::temp_directory_path() / ("hb_bench_nav_" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p.string();
    }();
    return dir;
}

struct NavFixture {
    Engine engine;
    housebench::House house;
    NavMeshSurface* surface = nullptr;
    NavSystem& nav;
    explicit NavFixture(bool useCache = true)
        : house((setLogToStderr(false), Application::setDataDir(benchDataDir()),
                 housebench::buildHouse(engine, false))),
          nav(engine.module<NavSystem>()) {
        surface = engine.createObject("Navigation")->addComponent<NavMeshSurface>();
        surface->agentRadius = 0.3f;
        surface->agentHeight = 1.0f;
        surface->agentMaxClimb = 0.3f;
        surface->useCache = useCache;
        if (surface->build() != NavStatus::Ok) std::abort();
    }
};

void BM_NavBake(benchmark::State& st) {
    NavFixture f(false);
    for (auto _ : st)
        benchmark::DoNotOptimize(f.surface->build());
    st.counters["polys"] = f.nav.stats().polygons;
}
BENCHMARK(BM_NavBake)->Unit(benchmark::kMillisecond);

// Gathering the colliders, hashing them and reading the cache file: a scene load after the first.
void BM_NavCachedLoad(benchmark::State& st) {
    NavFixture f(true);
    for (auto _ : st)
        benchmark::DoNotOptimize(f.surface->build());
    st.counters["loads"] = f.nav.stats().cacheLoads;
}
BENCHMARK(BM_NavCachedLoad)->Unit(benchmark::kMillisecond);

// Corner to corner of the house, through two doorways and around the furniture.
void BM_NavPathAcrossHouse(benchmark::State& st) {
    NavFixture f;
    Vec3 corners[64];
    int n = 0;
    for (auto _ : st)
        benchmark::DoNotOptimize(f.nav.calculatePath({1.5f, 0, 5}, {28.5f, 0, 15}, corners, 64, n));
    st.counters["corners"] = n;
}
BENCHMARK(BM_NavPathAcrossHouse)->Unit(benchmark::kMicrosecond);

// Between the room crosses of random rooms.
void BM_NavPathRandomRooms(benchmark::State& st) {
    NavFixture f;
    std::vector<Vec3> spots;
    for (int rx = 0; rx < 3; ++rx)
        for (int rz = 0; rz < 2; ++rz)
            spots.push_back({rx * 10.0f + 5, 0, rz * 10.0f + 5});
    Vec3 corners[64];
    int n = 0;
    size_t i = 0;
    for (auto _ : st) {
        f.nav.calculatePath(spots[i % 6], spots[(i * 5 + 3) % 6], corners, 64, n);
        ++i;
    }
}
BENCHMARK(BM_NavPathRandomRooms)->Unit(benchmark::kMicrosecond);

// One crowd update (the frame's work of NavSystem) with four agents walking between rooms.
void BM_NavCrowdUpdate4(benchmark::State& st) {
    NavFixture f;
    std::vector<NavMeshAgent*> agents;
    const Vec3 starts[] = {{5, 0, 5}, {15, 0, 5}, {25, 0, 15}, {5, 0, 15}};
    const Vec3 goals[] = {{25, 0, 15}, {5, 0, 15}, {5, 0, 5}, {15, 0, 5}};
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = f.engine.createObject("Agent" + std::to_string(i));
        o->transform.localPosition = starts[i];
        auto* a = o->addComponent<NavMeshAgent>();
        a->radius = 0.3f;
        a->speed = 3;
        agents.push_back(a);
    }
    f.engine.clock().deltaTime = 1.0f / 60;
    f.nav.beginFrame(1.0f / 60);
    for (int i = 0; i < 4; ++i)
        agents[size_t(i)]->setDestination(goals[i]);
    int frames = 0;
    for (auto _ : st) {
        f.nav.beginFrame(1.0f / 60);
        if (++frames % 600 == 0) // keep them walking: turn round every 10 s
            for (int i = 0; i < 4; ++i)
                agents[size_t(i)]->setDestination(frames % 1200 ? starts[i] : goals[i]);
    }
}
BENCHMARK(BM_NavCrowdUpdate4)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchDataDir(), ec);
    return 0;
}
