// Cost of building every game clip from content/audio/clips.json (as the game loads them, and on
// one thread), and of mixing a busy scene.
#include "engine/audio/clip_synth.h"
#include "engine/audio/mixer.h"
#include "engine/log/log.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

std::string clipsText() {
    std::ifstream in(std::string(HB_CONTENT_DIR) + "/audio/clips.json");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_SynthesizeAllClips(benchmark::State& state) {
    const std::string text = clipsText();
    int clips = 0;
    for (auto _ : state) {
        hb::ClipLibrary lib;
        clips = lib.loadText(text, "clips.json").loaded;
        benchmark::DoNotOptimize(lib);
    }
    state.counters["clips"] = clips;
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work on one thread, one clip after another: the total CPU cost.
void BM_SynthesizeAllClipsOneThread(benchmark::State& state) {
    const nlohmann::json doc = nlohmann::json::parse(clipsText());
    for (auto _ : state) {
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key()[0] == '_') continue;
            hb::SynthResult r = hb::synthesizeClip(it.key(), it.value());
            benchmark::DoNotOptimize(r);
        }
    }
}
BENCHMARK(BM_SynthesizeAllClipsOneThread)->Unit(benchmark::kMillisecond);

// Music loop plus eight overlapping effects, one SDL-sized buffer per iteration.
void BM_Mix1024Frames(benchmark::State& state) {
    hb::ClipLibrary lib;
    lib.loadText(clipsText(), "clips.json");
    hb::Mixer mixer;
    const hb::AudioSourceId music = mixer.createSource();
    const hb::AudioSourceId fx = mixer.createSource();
    mixer.setClip(music, lib.get("GamePlayClip"));
    mixer.setLoop(music, true);
    mixer.play(music);
    const hb::ClipRef water = lib.get("WaterLoopClip");
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        if (!mixer.isPlaying(fx))
            for (int i = 0; i < 8; ++i)
                mixer.playOneShot(fx, water);
        mixer.mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Mix1024Frames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
