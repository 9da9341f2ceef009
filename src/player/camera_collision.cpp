#include "player/camera_collision.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

#include <algorithm>

namespace player {

float pullIn(hb::Transform& camera, const hb::Vec3& dollyDir, uint32_t mask, float minDistance,
             float maxDistance, float smooth, float k, float dt) {
    hb::SceneObject* pivot = camera.object().parent();
    const hb::Vec3 free = dollyDir * maxDistance;
    const hb::Vec3 from = pivot ? pivot->transform.position() : hb::Vec3(0);
    const hb::Vec3 wanted = pivot ? pivot->transform.transformPoint(free) : free;
    float distance = maxDistance;
    hb::RaycastHit hit;
    if (hb::physics().linecast(from, wanted, &hit, mask))
        distance = std::clamp(hit.distance * k, minDistance, std::max(minDistance, maxDistance));
    const float t = std::clamp(dt * smooth, 0.0f, 1.0f);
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
