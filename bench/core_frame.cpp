// Engine core costs: one frame of a busy scene, delayed calls and routines in bulk.
//   build/bench/core_frame --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <benchmark/benchmark.h>

namespace {

// Load for all three benchmarks: update for frame cost, Ping for delayed calls, loop for routines.
// At 1/60 s a frame, update turns the object by 1.5 degrees.
struct Spinner : hb::Behaviour {
    float angle = 0;
    int calls = 0;
    void update() override {
        angle += 90.0f * hb::Time::deltaTime();
        transform().localRotation = hb::quatFromEuler({0, angle, 0});
    }
    void Ping() { ++calls; }
    // Never finishes, so one started routine can be resumed in every iteration. The counter must
    // outlive the last resume.
    hb::Routine loop(int* resumed) {
        for (;;) {
            co_await hb::nextFrame();
            ++*resumed;
        }
    }
};

} // namespace

// invoke finds Ping by its name, so the method has to be registered here.
HB_TYPE(Spinner) {
    t.method("Ping", &Spinner::Ping);
}

static void BM_FrameThousandObjects(benchmark::State& state) {
    hb::setLogToStderr(false);
    hb::Engine e;
    for (int i = 0; i < 1000; ++i)
        e.createObject("o" + std::to_string(i))->addComponent<Spinner>();
    // The first tick, with its one-time start work, stays out of the timing.
    e.tick(1.0f / 60);
    for (auto _ : state)
        e.tick(1.0f / 60);
}
BENCHMARK(BM_FrameThousandObjects)->Unit(benchmark::kMicrosecond);

static void BM_TenThousandDelayedCalls(benchmark::State& state) {
    hb::setLogToStderr(false);
    hb::Engine e;
    Spinner* s = e.createObject("s")->addComponent<Spinner>();
    e.tick(1.0f / 60);
    for (auto _ : state) {
        // Delays run from 0 to 9 ms, a thousand calls on each of ten values, so the queue gets
        // mixed due times.
        for (int i = 0; i < 10000; ++i)
            s->invoke("Ping", 0.001f * float(i % 10));
        // Moving the clock on by a second makes every call due, so a single run empties the queue
        // before the next batch.
        e.clock().time += 1.0;
        e.scheduler().run();
    }
    benchmark::DoNotOptimize(s->calls);
}
BENCHMARK(BM_TenThousandDelayedCalls)->Unit(benchmark::kMillisecond);

static void BM_TenThousandRoutinesResumed(benchmark::State& state) {
    hb::setLogToStderr(false);
    hb::Engine e;
    Spinner* s = e.createObject("s")->addComponent<Spinner>();
    int resumed = 0;
    for (int i = 0; i < 10000; ++i)
        s->startRoutine(s->loop(&resumed));
    for (auto _ : state) {
        // The frame count is advanced by hand to satisfy nextFrame, so only the scheduler is timed
        // and not a full tick.
        e.clock().frameCount += 1;
        e.scheduler().run();
    }
    benchmark::DoNotOptimize(resumed);
}
BENCHMARK(BM_TenThousandRoutinesResumed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
