// scene/math: the vector types of the engine (glm) and the few conversions the game needs.
// World axes: +X right, +Y up, +Z forward. Euler angles are in degrees, applied z, then x,
// then y (yaw = y), so yaw turns forward (+Z) towards right (+X) as it grows.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

Quat quatFromEuler(const Vec3& degrees);
Vec3 eulerFromQuat(const Quat& q); // each angle in [0, 360)
// Rotation that turns +Z to FORWARD with +Y as close to UP as possible.
Quat quatLookRotation(const Vec3& forward, const Vec3& up = {0, 1, 0});
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float lerpAngle(float a, float b, float t);
float deltaAngle(float a, float b); // shortest signed difference in degrees, -180..180
float clamp01(float v);

} // namespace hb
