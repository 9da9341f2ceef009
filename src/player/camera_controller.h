// player/camera_controller: the third-person gameplay camera and the orbit without wall pull-in.
//
// Rig (scene content): target (the pivot, usually following the character) → camera object with
// CameraController and Camera. Dragging ("Mouse X"/"Mouse Y": mouse drag, right gamepad stick,
// the on-screen look pad) orbits: yaw grows with "Mouse X" × rotationSpeed, pitch falls with
// "Mouse Y" × rotationSpeed and stays within −30..60 degrees. The camera keeps to the ray it was
// placed on below the pivot and pulls in when a wall stands between pivot and camera (hit
// distance × 0.7, see camera_collision.h): a ball swept beside the line catches wall ends and
// door edges, and the pull-in is immediate (only the way back out eases). Its first step lands
// at once, already pulled in, so the first frame of a level is never inside a wall. Shown again
// (the character hidden by a cut-scene or a menu and placed anew), it turns to the player's heading
// once more and lands at once again. Its yaw is the forward of
// the player's stick. The orbit step runs in late update, after the character has moved.
//
// CameraRotator_Interactable: the same orbit (pitch −20..60) without the pull-in, starting at
// angelX/angelY degrees off the reference object's angles, for close-up interaction views.
//
// Both rigs hold still while the level has taken the controls away (player/controls_gate.h).
//
// Depends on engine input, physics (line casts), the scene core and player/controls_gate.
#pragma once

#include "player/layer_mask.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"
#include "engine/scene/object.h"

class CameraController : public hb::Behaviour {
public:
    static constexpr float kMinPitch = -30, kMaxPitch = 60; // degrees
    static constexpr float kStartPitchOffset = 10;          // degrees above the player's pitch

    float rotationSpeed = 3;         // degrees of orbit per unit of drag axis
    hb::Ref<hb::SceneObject> target; // looked at; its rotation carries the orbit (scene-set)
    hb::Ref<hb::SceneObject> player; // its angles give the starting orbit (scene-set)
    player::LayerMask layerMask;     // layers that block the camera (scene-set)
    float minDistance = 1;           // nearest distance after a pull-in, metres
    float maxDistance = 4;           // free distance, metres
    float smooth = 10;               // distance easing, share of the gap per second
    hb::Vec3 dollyDirAdjusted{0};    // kept for content; nothing reads it
    float distance = 0;              // current wanted distance along dollyDir, metres

    void awake() override;
    void onEnable() override;
    void start() override;
    void lateUpdate() override { ControlCamera(); }

    // One orbit step: drag, pitch clamp, wall pull-in, look at the target, turn the target.
    void ControlCamera();

    float yaw() const { return mouseX; }
    float pitch() const { return mouseY; }
    const hb::Vec3& dollyDirection() const { return dollyDir; }

private:
    float mouseX = 0; // orbit yaw, degrees
    float mouseY = 0; // orbit pitch, degrees
    hb::Vec3 dollyDir{0, 0, -1};
    bool snapNext_ = false; // the next step lands at once
    bool started_ = false;  // start() ran: a later onEnable is a return to view

    // Orbit behind the player's heading, 10° above its pitch; the next step lands at once.
    void faceThePlayer();
};

class CameraRotator_Interactable : public hb::Behaviour {
public:
    static constexpr float kMinPitch = -20, kMaxPitch = 60; // degrees

    float rotationSpeed = 3;         // degrees of orbit per unit of drag axis
    hb::Ref<hb::SceneObject> target; // looked at; its rotation carries the orbit (scene-set)
    hb::Ref<hb::SceneObject> player; // its angles give the starting orbit (scene-set)
    float angelX = 10;               // start pitch offset from the player's, degrees
    float angelY = 10;               // start yaw offset from the player's, degrees

    void start() override;
    void update() override { ControlCamera(); }

    void ControlCamera();
    // Bound to the look pad's drag start and end; they only record the drag.
    void OnDragStart() { dragging_ = true; }
    void OnDragStop() { dragging_ = false; }

    bool isDragging() const { return dragging_; }
    float yaw() const { return mouseX; }
    float pitch() const { return mouseY; }

private:
    float mouseX = 0;
    float mouseY = 0;
    bool dragging_ = false;
};

namespace player {
// Orbit input shared by both rigs: adds the drag of this frame and clamps the pitch.
void orbitStep(float& yaw, float& pitch, float rotationSpeed, float minPitch, float maxPitch);
// Looks CAMERA at TARGET, then turns TARGET to (pitch, yaw, 0).
void orbitApply(hb::Transform& camera, hb::SceneObject* target, float yaw, float pitch);
// Euler angle as −180..180 (a pitch of 350 is −10).
float signedAngle(float degrees);
} // namespace player
