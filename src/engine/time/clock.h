// time/clock: frame time, scaled game time and the global time scale.
// Game time advances by frame time × time scale; pause sets the scale to 0.0001. Unscaled time is
// for the frame loop (and the few waits that must ignore pause).
#pragma once

#include <cstdint>

namespace hb {

struct Clock {
    double time = 0;         // scaled seconds since the engine started
    double unscaledTime = 0; // frame seconds since the engine started
    float deltaTime = 0;     // scaled seconds of this frame
    float unscaledDeltaTime = 0;
    float timeScale = 1;               // >= 0
    float fixedDeltaTime = 0.02f;      // physics step, scaled seconds (50 Hz)
    float maximumDeltaTime = 1.0f / 3; // frame time is clamped to this before scaling
    double fixedTime = 0;              // scaled time of the last physics step
    int64_t frameCount = 0;
};

// The current engine's clock (see engine.h); free functions for game code.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
double time();
double unscaledTime();
float timeScale();
void setTimeScale(float s);
float fixedDeltaTime();
int64_t frameCount();
} // namespace Time

} // namespace hb
