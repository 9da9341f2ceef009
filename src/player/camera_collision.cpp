/*
 * Probes from the pivot for walls, turns the hit into a distance along a fixed ray and eases the
 * camera's local position towards it. recordDolly has to run before the first pullIn, which takes
 * the ray as given; CameraCollision does so in awake. Its update passes no style, so it probes
 * with the line alone and eases both inwards and outwards.
 */
#include "player/camera_collision.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

#include <algorithm>

namespace player {

namespace {

// Distance from FROM towards TO to the first blocker, or a negative number when clear.
float blockedAt(const hb::Vec3& from, const hb::Vec3& to, uint32_t mask, float radius) {
    float nearest = -1;
    hb::RaycastHit hit;
    if (hb::physics().linecast(from, to, &hit, mask)) nearest = hit.distance;
    const hb::Vec3 ray = to - from;
    const float length = glm::length(ray);
    // The ball misses what it starts inside; the line above still sees those.
    if (radius > 0 && length > 1e-4f && hb::physics().sphereCast(from, radius, ray, length, &hit, mask)) {
        // The ball's centre stops one radius short of a wall met head-on: with radius 0.25 and a
        // wall 2 m away it travels 1.75, and adding the radius gives the line's 2.
        const float d = hit.distance + radius;
        if (nearest < 0 || d < nearest) nearest = d;
    }
    return nearest;
}

} // namespace

float pullIn(hb::Transform& camera, const hb::Vec3& dollyDir, uint32_t mask, float minDistance,
             float maxDistance, float smooth, float k, float dt, PullInStyle style) {
    hb::SceneObject* pivot = camera.object().parent();
    const hb::Vec3 free = dollyDir * maxDistance;
    const hb::Vec3 from = pivot ? pivot->transform.position() : hb::Vec3(0);
    const hb::Vec3 wanted = pivot ? pivot->transform.transformPoint(free) : free;
    float distance = maxDistance;
    // With k 0.7 a hit at 3 m wants 2.1 m. The inner max keeps the clamp's bounds in order when
    // maxDistance is set below minDistance.
    if (const float hit = blockedAt(from, wanted, mask, style.probeRadius); hit >= 0)
        distance = std::clamp(hit * k, minDistance, std::max(minDistance, maxDistance));
    // The cap at 1 stops a long frame from overshooting, and lets CameraController land at once by
    // passing a huge dt.
    float t = std::clamp(dt * smooth, 0.0f, 1.0f);
    if (style.instantIn && distance < glm::length(camera.localPosition)) t = 1;
    camera.localPosition = glm::mix(camera.localPosition, dollyDir * distance, t);
    return distance;
}

void recordDolly(const hb::Transform& camera, hb::Vec3& dollyDir, float& distance) {
    distance = glm::length(camera.localPosition);
    dollyDir = distance > 1e-6f ? camera.localPosition / distance : hb::Vec3(0, 0, -1);
}

} // namespace player

void CameraCollision::awake() {
    player::recordDolly(transform(), dollyDir, distance);
}

void CameraCollision::update() {
    distance = player::pullIn(transform(), dollyDir, layerMask.bits, minDistance, maxDistance, smooth,
                              player::kCollisionPullIn, hb::Time::deltaTime());
}

HB_TYPE(CameraCollision) {
    t.field("layerMask", &CameraCollision::layerMask);
    t.field("minDistance", &CameraCollision::minDistance);
    t.field("maxDistance", &CameraCollision::maxDistance);
    t.field("smooth", &CameraCollision::smooth);
    t.field("dollyDirAdjusted", &CameraCollision::dollyDirAdjusted);
    t.field("distance", &CameraCollision::distance);
}
