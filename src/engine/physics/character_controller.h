// physics/character_controller: an upright capsule moved by game code with collide-and-slide.
//
//   controller->move(direction * speed * Time::deltaTime());
//
// move() sweeps the capsule through the world (Bullet convex sweeps, so thin walls cannot be
// skipped at any speed) in three passes: up by the step offset, along the ground sliding over
// walls (up to four slides), then down to land. It climbs steps up to stepOffset, walks slopes up
// to slopeLimit and slides along steeper ones, and keeps skinWidth of air between itself and what
// it touches. Every bump calls onControllerColliderHit on the behaviours of the controller's
// object, after the move is done. Static and dynamic colliders block it; triggers do not, and it
// does not push bodies (game code does that from the hit, e.g. by setting the body's velocity).
//
// The controller is also a collider (a moving one): triggers see it enter and leave, queries hit
// it, and bodies bounce off it. In the world it stands with skinWidth added to its radius, so a
// body it walks up to touches it (both hear a collision enter) while the sweeps keep the gap.
// The capsule ignores the object's rotation and scale.
//
// Content: {"type": "CharacterController", "radius": 0.5, "height": 2, "center": [0, 1, 0],
//           "stepOffset": 0.3, "slopeLimit": 45, "skinWidth": 0.08, "minMoveDistance": 0}
//
// Depends on collider.h and physics_world.h.
#pragma once

#include "engine/physics/collider.h"

namespace hb {

class CharacterController : public Collider {
public:
    float radius = 0.5f;       // metres
    float height = 2.0f;       // end to end, metres (at least 2 × radius)
    float stepOffset = 0.3f;   // highest step climbed without jumping, metres
    float slopeLimit = 45.0f;  // steepest walkable slope, degrees
    float skinWidth = 0.08f;   // gap kept to surfaces, metres
    float minMoveDistance = 0; // moves shorter than this are skipped, metres

    ColliderKind kind() const override { return ColliderKind::Controller; }
    btCollisionShape* createShape(const Vec3& scale) const override;

    // Moves by MOTION (world metres). Returns what it touched (CollisionFlags bits).
    uint32_t move(const Vec3& motion);
    // The last move ended standing on walkable ground.
    bool isGrounded() const { return grounded_; }
    // Displacement of the last move divided by the frame time, m/s.
    Vec3 velocity() const { return velocity_; }
    uint32_t collisionFlags() const { return flags_; }

private:
    bool grounded_ = false;
    Vec3 velocity_{0};
    uint32_t flags_ = CollidedNone;
    bool warnedDisabled_ = false;
};

} // namespace hb
