#include "player/camera_controller.h"

#include "player/camera_collision.h"
#include "player/controls_gate.h"

#include "engine/input/input_system.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

#include <algorithm>

namespace player {

float signedAngle(float degrees) {
    return hb::deltaAngle(0, degrees);
}

void orbitStep(float& yaw, float& pitch, float rotationSpeed, float minPitch, float maxPitch) {
    // The view holds still while the controls are taken away.
    const bool live = controlsLive();
    yaw += (live ? hb::Input::getAxis("Mouse X") : 0.0f) * rotationSpeed;
    // Dragging up tilts the view up, which lowers the pitch.
    pitch -= (live ? hb::Input::getAxis("Mouse Y") : 0.0f) * rotationSpeed;
    pitch = std::clamp(pitch, minPitch, maxPitch);
}

void orbitApply(hb::Transform& camera, hb::SceneObject* target, float yaw, float pitch) {
    if (!target) return;
    camera.lookAt(target->transform.position());
    target->transform.setRotation(hb::quatFromEuler({pitch, yaw, 0}));
}

} // namespace player

// CameraController --------------------------------------------------------------------------------

void CameraController::awake() {
    player::recordDolly(transform(), dollyDir, distance);
}

void CameraController::start() {
    started_ = true;
    faceThePlayer();
}

// The first showing is start()'s; this is every showing after it.
void CameraController::onEnable() {
    if (started_) faceThePlayer();
}

void CameraController::faceThePlayer() {
    snapNext_ = true;
    if (hb::SceneObject* p = player.get()) {
        const hb::Vec3 e = p->transform.eulerAngles();
        mouseX = e.y;
        // Angles read back as 0..360; a player tipped slightly back (350) starts 10° up, not at 60.
        mouseY = player::signedAngle(e.x) + kStartPitchOffset;
    } else {
        mouseY = kStartPitchOffset;
    }
}

void CameraController::ControlCamera() {
    player::orbitStep(mouseX, mouseY, rotationSpeed, kMinPitch, kMaxPitch);
    // Turn the pivot first, so the wall probe looks where the camera is about to be.
    if (hb::SceneObject* t = target.get()) t->transform.setRotation(hb::quatFromEuler({mouseY, mouseX, 0}));
    // The first frame (level start, back from a cut-scene) lands where it should, not eased in.
    const float dt = snapNext_ ? 1e6f : hb::Time::deltaTime();
    snapNext_ = false;
    distance = player::pullIn(transform(), dollyDir, layerMask.bits, minDistance, maxDistance, smooth,
                              player::kControllerPullIn, dt, player::kControllerStyle);
    player::orbitApply(transform(), target.get(), mouseX, mouseY);
}

HB_TYPE(CameraController) {
    t.field("rotationSpeed", &CameraController::rotationSpeed);
    t.field("target", &CameraController::target);
    t.field("player", &CameraController::player);
    t.field("layerMask", &CameraController::layerMask);
    t.field("minDistance", &CameraController::minDistance);
    t.field("maxDistance", &CameraController::maxDistance);
    t.field("smooth", &CameraController::smooth);
    t.field("dollyDirAdjusted", &CameraController::dollyDirAdjusted);
    t.field("distance", &CameraController::distance);
    t.method("ControlCamera", &CameraController::ControlCamera);
}

// CameraRotator_Interactable ------------------------------------------------------------------------

void CameraRotator_Interactable::start() {
    if (hb::SceneObject* p = player.get()) {
        const hb::Vec3 e = p->transform.eulerAngles();
        mouseX = e.y + angelY;
        mouseY = player::signedAngle(e.x) + angelX;
    } else {
        mouseX = angelY;
        mouseY = angelX;
    }
}

void CameraRotator_Interactable::ControlCamera() {
    player::orbitStep(mouseX, mouseY, rotationSpeed, kMinPitch, kMaxPitch);
    player::orbitApply(transform(), target.get(), mouseX, mouseY);
}

HB_TYPE(CameraRotator_Interactable) {
    t.field("rotationSpeed", &CameraRotator_Interactable::rotationSpeed);
    t.field("target", &CameraRotator_Interactable::target);
    t.field("player", &CameraRotator_Interactable::player);
    t.field("angelX", &CameraRotator_Interactable::angelX);
    t.field("angelY", &CameraRotator_Interactable::angelY);
    t.method("ControlCamera", &CameraRotator_Interactable::ControlCamera);
    t.method("OnDragStart", &CameraRotator_Interactable::OnDragStart);
    t.method("OnDragStop", &CameraRotator_Interactable::OnDragStop);
}
