// player/camera_collision: keeps a camera out of walls. The camera hangs below a pivot on a fixed
// ray (dollyDir, recorded from its local offset when it comes alive); each frame a line cast from
// the pivot to the free position (dollyDir × maxDistance) decides how far along that ray it may
// sit — hit distance × 0.87, kept within minDistance..maxDistance, or maxDistance when clear —
// and the camera eases there by frame time × smooth of the remaining gap. CameraCollision does
// only that, for a camera another rig turns; CameraController uses the same pull-in.
// Depends on engine physics (line casts) and the scene core.
#pragma once

#include "player/layer_mask.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"

namespace player {

// Share of the hit distance the camera keeps from the pivot.
constexpr float kCollisionPullIn = 0.87f; // CameraCollision
constexpr float kControllerPullIn = 0.7f; // CameraController

// How a rig probes and follows. PROBERADIUS > 0 sweeps a ball of that radius as well as the
// line, so a wall end or a door edge just beside the line pulls the camera in before it fills
// the view (the ball's hit counts as hit distance + radius, so a flat wall gives the same
// distance as the line). INSTANTIN moves in to a nearer wanted distance at once and eases
// only on the way out, so the camera never spends frames inside a wall.
struct PullInStyle {
    float probeRadius = 0;
    bool instantIn = false;
};
// The gameplay camera's: a ball a little wider than the view's near corners.
constexpr PullInStyle kControllerStyle{0.25f, true};

// The wanted distance along DOLLYDIR for CAMERA (whose parent is the pivot): the line-cast rule
// above with share K. Then eases CAMERA's local position towards dollyDir × distance by
// clamp(dt × smooth, 0, 1) (see STYLE). Returns the wanted distance.
float pullIn(hb::Transform& camera, const hb::Vec3& dollyDir, uint32_t mask, float minDistance,
             float maxDistance, float smooth, float k, float dt, PullInStyle style = {});

// dollyDir and distance from a camera's local offset (a zero offset keeps looking back along -Z).
void recordDolly(const hb::Transform& camera, hb::Vec3& dollyDir, float& distance);

} // namespace player

class CameraCollision : public hb::Behaviour {
public:
    player::LayerMask layerMask;  // layers that block the camera (scene-set)
    float minDistance = 1;        // nearest distance after a pull-in, metres
    float maxDistance = 4;        // free distance, metres
    float smooth = 10;            // distance easing, share of the gap per second
    hb::Vec3 dollyDirAdjusted{0}; // kept for content; nothing reads it
    float distance = 0;           // current wanted distance along dollyDir, metres

    void awake() override;
    void update() override;

    const hb::Vec3& dollyDirection() const { return dollyDir; }

private:
    hb::Vec3 dollyDir{0, 0, -1};
};
