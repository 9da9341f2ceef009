// opponent/vision_math: the small geometry the opponent's sensors share — unsigned angles between
// directions and the "is this angle inside the limit" tests, with a millidegree of slack so that a
// player placed exactly on a cone's edge counts as on the edge and not a rounding error either side.
// Depends on the engine's scene maths only.
#pragma once

#include "engine/scene/math.h"

namespace opponent {

// Unsigned angle between A and B in degrees (0..180); 0 when either is (nearly) zero length.
float angleBetween(const hb::Vec3& a, const hb::Vec3& b);

// Angles closer than this (degrees) to a limit count as equal to it.
constexpr float kAngleSlack = 1e-3f;
// ANGLE strictly inside LIMIT (an angle equal to the limit is outside).
inline bool angleBelow(float angle, float limit) {
    return angle < limit - kAngleSlack;
}
// ANGLE inside LIMIT or equal to it.
inline bool angleWithin(float angle, float limit) {
    return angle <= limit + kAngleSlack;
}

// Unit direction on the horizontal plane for a world yaw in degrees: 0 is +z, 90 is +x.
hb::Vec3 directionFromYaw(float degrees);
// Yaw of FORWARD about the vertical axis in degrees (atan2(x, z)).
float yawOf(const hb::Vec3& forward);

} // namespace opponent
