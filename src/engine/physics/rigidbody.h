// physics/rigidbody: a simulated body on a scene object.
//
// The body takes the first non-trigger collider on its object as its shape (a trigger if there is
// nothing else); further colliders on the object follow it as moving colliders. A body with no
// collider still falls but touches nothing. Dynamic bodies write their pose back to the transform
// after every physics step; kinematic bodies follow their transform and push dynamic ones.
// A transform moved by game code teleports a dynamic body.
//
// Content: {"type": "Rigidbody", "mass": 1, "drag": 0, "angularDrag": 0.05, "useGravity": true,
//           "isKinematic": false, "freezeRotation": false}
// The fields may be changed at run time (isKinematic included); they apply at the next step.
//
// Depends on scene and physics_world.h.
#pragma once

#include "engine/physics/physics_world.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"

namespace hb {

namespace detail {
struct BodyRec;
struct BodyLink {
    BodyRec* rec = nullptr;
    BodyLink() { ++carrierVersion; }
    BodyLink(const BodyLink&) { ++carrierVersion; }
    BodyLink& operator=(const BodyLink&) { return *this; }
    ~BodyLink() { ++carrierVersion; }
};
} // namespace detail

class Rigidbody : public Behaviour {
public:
    float mass = 1.0f;           // kg (> 0)
    float drag = 0;              // linear damping, 1/s: velocity shrinks by 1 / (1 + drag·dt) per step
    float angularDrag = 0.05f;   // the same for spin
    bool useGravity = true;      //
    bool isKinematic = false;    // moved by its transform only; forces are ignored
    bool freezeRotation = false; // forces and contacts do not turn it

    Rigidbody() = default;
    Rigidbody(const Rigidbody& o) = default;
    ~Rigidbody() override;

    // Linear velocity, m/s (world). Setting wakes the body; kinematic bodies ignore it.
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    // Angular velocity, rad/s (world).
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    // Queues a force for the next physics step (see ForceMode). Kinematic bodies ignore it.
    void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    void setKinematic(bool on) { isKinematic = on; }
    bool isSleeping() const;
    void wakeUp();
    bool isInWorld() const { return link_.rec != nullptr; }

    void onEnable() override;
    void onDisable() override;

    detail::BodyLink link_;
    // Queued by addForce / setVelocity until the body is simulated.
    Vec3 pendingForce_{0};   // N, for the next step
    Vec3 pendingDeltaV_{0};  // m/s, for the next step
    Vec3 storedVelocity_{0}; // while not in the world
    Vec3 storedAngular_{0};
};

} // namespace hb
