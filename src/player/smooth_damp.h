// player/smooth_damp: the critically damped spring the character turns with. Depends on glm.
#pragma once

#include "engine/scene/math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace player {

// Moves CURRENT towards TARGET like a critically damped spring that settles in about SMOOTHTIME
// seconds. VELOCITY is the spring's state (units per second), kept by the caller between frames.
// MAXSPEED limits the speed (infinity: no limit). Never overshoots TARGET.
inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                        float maxSpeed = std::numeric_limits<float>::infinity()) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    if ((goal - current > 0) == (out > goal)) {
        out = goal;
        velocity = dt > 0 ? (out - goal) / dt : 0;
    }
    return out;
}

// The same for angles in degrees: it takes the shorter way across the 0°/360° seam.
inline float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                             float maxSpeed = std::numeric_limits<float>::infinity()) {
    target = current + hb::deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, dt, maxSpeed);
}

} // namespace player
