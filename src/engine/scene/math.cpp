#include "engine/scene/math.h"

#include <algorithm>
#include <cmath>

namespace hb {

namespace {
// glm::angleAxis, without the sine and cosine of a zero angle (most Euler turns are about one
// axis): sin(±0) is ±0 and cos(±0) is 1, so the quaternion is the same to the bit.
Quat turnAbout(float radians, const Vec3& axis) {
    const float half = radians * 0.5f;
    if (half == 0) return Quat(1.0f, axis * half);
    return glm::angleAxis(radians, axis);
}
} // namespace

Quat quatFromEuler(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    return turnAbout(r.y, Vec3(0, 1, 0)) * turnAbout(r.x, Vec3(1, 0, 0)) * turnAbout(r.z, Vec3(0, 0, 1));
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 359.9999f) a = 0;
    return a;
}

Vec3 eulerFromQuat(const Quat& qIn) {
    // Inverse of R = Ry * Rx * Rz on the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[col][row].
    const float m12 = m[2][1]; // row 1, col 2
    const float sx = -m12;
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat quatLookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    if (glm::length(forwardIn) < 1e-6f) return Quat(1, 0, 0, 0);
    const Vec3 f = glm::normalize(forwardIn);
    Vec3 r = glm::cross(upIn, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: x = right, y = up, z = forward
    return glm::normalize(glm::quat_cast(m));
}

float moveTowards(float c, float t, float d) {
    if (std::abs(t - c) <= d) return t;
    return c + (t > c ? d : -d);
}

Vec3 moveTowards(const Vec3& c, const Vec3& t, float d) {
    const Vec3 delta = t - c;
    const float len = glm::length(delta);
    if (len <= d || len < 1e-9f) return t;
    return c + delta / len * d;
}

float deltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

} // namespace hb
