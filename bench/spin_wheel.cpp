// The prize wheel while it turns: each frame of a spin redraws the disc picture on the CPU.
//   build/bench/spin_wheel --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "engine/ui/spin_wheel.h"
#include "engine/log/log.h"
#include "engine/render/ui_draw_list.h"
#include "engine/scene/engine.h"

#include <benchmark/benchmark.h>

// One frame of a running spin: the turn, then the paint that redraws the picture.
static void BM_SpinWheelFrame(benchmark::State& state) {
    hb::setLogToStderr(false);
    hb::Engine e;
    hb::SpinWheel* w = e.createObject("Wheel")->addComponent<hb::SpinWheel>();
    w->pictureSize = int(state.range(0));
    for (int i = 0; i < 8; ++i)
        w->pieces.push_back({std::to_string(i), i, 1, {0.2f * float(i % 5), 0.5f, 0.8f, 1}});
    w->spinDuration = 86400; // turning every frame, and not done within the run
    w->spin();
    hb::UiDrawList out;
    hb::UiPaint p;
    p.rect = {{0, 0}, {320, 320}};
    p.out = &out;
    for (auto _ : state) {
        e.tick(1.0f / 60);
        out.quads.clear();
        w->paint(p);
        benchmark::DoNotOptimize(out.quads.data());
    }
}
BENCHMARK(BM_SpinWheelFrame)->Arg(320)->Arg(512)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
