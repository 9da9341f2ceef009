// render/quality_governor: chooses the graphics quality for the machine from the first seconds of
// play, so a slow machine is not left at 12 frames a second before the player finds the settings.
//
// Fed one wall-clock frame time per rendered frame. The first kWarmupFrames after a start or a
// change are not counted (targets are remade, shaders and batches warm up); then every
// kWindowFrames frames the median decides:
//   median over kSlowMs (33.3 ms, under 30 frames a second)  → one level down, and that level is
//                                                            never tried again this run;
//   median under kFastMs (14 ms)                             → one level up, unless that level
//                                                            was found slow;
//   otherwise                                                → settled.
// It also settles after kSettleSeconds of counted frames. A settled governor never changes the
// quality again; the renderer stops feeding it once the player pins a quality (Application::
// pinQualityLevel). Pure logic: no clock, no GL, so tests feed it frame times.
#pragma once

#include <array>
#include <vector>

namespace hb {

class QualityGovernor {
public:
    static constexpr int kLevels = 3;
    static constexpr int kWarmupFrames = 10;
    static constexpr int kWindowFrames = 30;
    static constexpr double kSlowMs = 1000.0 / 30.0;
    static constexpr double kFastMs = 14.0;
    static constexpr double kSettleSeconds = 20.0;

    // One rendered frame of SECONDS at quality CURRENT. Returns the level to switch to, or -1 to
    // keep the current one.
    int addFrame(double seconds, int current);
    bool settled() const { return settled_; }
    // The median (ms) of the last full window, for the log line of a change.
    double lastMedianMs() const { return lastMedianMs_; }

private:
    int decide(int current);

    std::vector<double> window_;
    std::array<bool, kLevels> slow_{};
    int warmup_ = kWarmupFrames;
    double counted_ = 0; // seconds of counted frames
    double lastMedianMs_ = 0;
    bool settled_ = false;
};

} // namespace hb
