/*
 * Converts between directions and degrees with yaw 0 on +z, so yawOf undoes directionFromYaw up to
 * whole turns.
 */
#include "opponent/vision_math.h"

#include <algorithm>
#include <cmath>

namespace opponent {

namespace {
constexpr double kRadToDeg = 57.29577951308232;
constexpr float kDegToRad = 0.017453292f;
} // namespace

float angleBetween(const hb::Vec3& a, const hb::Vec3& b) {
    const double la = glm::length(a), lb = glm::length(b);
    if (la < 1e-15 || lb < 1e-15) return 0;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN.
    const double c = std::clamp(double(glm::dot(a, b)) / (la * lb), -1.0, 1.0);
    return float(std::acos(c) * kRadToDeg);
}

hb::Vec3 directionFromYaw(float degrees) {
    const float a = degrees * kDegToRad;
    return {std::sin(a), 0, std::cos(a)};
}

float yawOf(const hb::Vec3& forward) {
    return float(std::atan2(double(forward.x), double(forward.z)) * kRadToDeg);
}

} // namespace opponent
