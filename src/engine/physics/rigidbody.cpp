/*
 * Keeps velocity in one of two places: the Bullet body while link_.rec is in the world, otherwise
 * the stored fields. Forces never reach Bullet here; addForce sums them in the pending fields for
 * the next physics step. onEnable registers the body, and onDisable or destruction removes it.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_internal.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace hb {

Rigidbody::~Rigidbody() {
    // worldOrNull is used because physics() would create a world on first use, even during
    // teardown.
    if (link_.rec)
        if (auto* w = worldOrNull()) w->removeBody(*this);
}

void Rigidbody::onEnable() {
    physics().impl().addBody(*this);
}

void Rigidbody::onDisable() {
    if (auto* w = worldOrNull()) w->removeBody(*this);
}

Vec3 Rigidbody::velocity() const {
    // Includes queued velocity changes: at 2 m/s with mass 4, an Impulse of 8 already reads as 4
    // m/s.
    if (link_.rec && link_.rec->inWorld) return fromBt(link_.rec->rb->getLinearVelocity()) + pendingDeltaV_;
    return storedVelocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
    // Drops earlier impulses, which would otherwise be added on top of the new velocity.
    pendingDeltaV_ = Vec3(0);
    if (link_.rec && link_.rec->inWorld) {
        if (link_.rec->kinematic) return;
        link_.rec->rb->setLinearVelocity(toBt(v));
        // Bullet does not move a sleeping body, whatever its velocity.
        link_.rec->rb->activate(true);
    } else {
        storedVelocity_ = v;
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (link_.rec && link_.rec->inWorld) return fromBt(link_.rec->rb->getAngularVelocity());
    return storedAngular_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (link_.rec && link_.rec->inWorld) {
        if (link_.rec->kinematic) return;
        link_.rec->rb->setAngularVelocity(toBt(w));
        link_.rec->rb->activate(true);
    } else {
        storedAngular_ = w;
    }
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    if (isKinematic) return;
    const float m = mass > 0 ? mass : 1e-4f;
    switch (mode) {
    case ForceMode::Force:
        pendingForce_ += f;
        break;
    case ForceMode::Acceleration:
        // Scaled by mass so the step's division cancels it: 3 m/s² on 2 kg queues 6 N.
        pendingForce_ += f * m;
        break;
    case ForceMode::Impulse:
        pendingDeltaV_ += f / m;
        break;
    case ForceMode::VelocityChange:
        pendingDeltaV_ += f;
        break;
    }
}

bool Rigidbody::isSleeping() const {
    return link_.rec && link_.rec->inWorld && !link_.rec->rb->isActive();
}

void Rigidbody::wakeUp() {
    if (link_.rec && link_.rec->inWorld) link_.rec->rb->activate(true);
}

HB_TYPE(Rigidbody) {
    t.field("mass", &Rigidbody::mass);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("freezeRotation", &Rigidbody::freezeRotation);
    t.method("wakeUp", &Rigidbody::wakeUp);
    t.method("setKinematic", &Rigidbody::setKinematic);
}

} // namespace hb
