/*
 * Opens a door's leaf once and keeps its doorway's navmesh flags in step. OnInteract turns away
 * locked and already opened doors, then openLeaf tags the leaf, starts the movement its DoorState
 * asks for and sets the doorway open as the tween begins, not when it ends. The tag on the leaf
 * carries the open state: isOpen, start and later interactions all read it back. While the leaf
 * moves, each tween step also pushes characters out of its path.
 */
#include "player/doors/door.h"

#include "audio/sound_cues.h"
#include "player/interaction/level_link.h"

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/time/tween.h"

#include <array>
#include <cmath>

namespace {

// The doorway volume of the door whose leaf is LEAF: on the leaf's parent (the door's root) or
// below it. The leaf itself moves, so a volume under it would still mark where it was baked.
hb::NavMeshVolume* doorwayOf(const hb::SceneObject& leaf) {
    const hb::SceneObject* root = leaf.parent();
    return root ? root->getComponentInChildren<hb::NavMeshVolume>(true) : nullptr;
}

} // namespace

void Door::start() {
    player::warnIfNoTrigger(*this);
    if (!DoorObject) {
        hb::logWarning(
            "Door on '{}' has no DoorObject (its leaf); it stays shut and only says when it is locked",
            object().path());
        warnedNoLeaf_ = true;
        return;
    }
    // A leaf already tagged open in the content starts with an open doorway, without any tween.
    setDoorway(isOpen() ? kNavOpen : kNavClosed);
}

bool Door::isOpen() const {
    return DoorObject && DoorObject->compareTag(kOpenTag);
}

void Door::OnInteract() {
    if (Locked) {
        // Opened or not: a locked door always answers with the notice.
        player::level::showDoorLocked();
        return;
    }
    hb::SceneObject* leaf = DoorObject.get();
    if (!leaf) {
        // The flag is shared with start, so repeated presses do not fill the log.
        if (!warnedNoLeaf_) hb::logWarning("Door on '{}' has no DoorObject to open", object().path());
        warnedNoLeaf_ = true;
        return;
    }
    if (leaf->compareTag(kOpenTag)) return;
    openLeaf(*leaf);
}

void Door::openLeaf(hb::SceneObject& leaf) {
    // Tagged before the tween starts, so a second press during the swing returns early and does
    // not start another one.
    leaf.setTag(kOpenTag);
    for (size_t k = 0; k < 2 && k < leaf.childCount(); ++k)
        leaf.child(k)->setTag("Untagged");
    switch (DoorState) {
    case Door_State::GlassDoor:
        swing(leaf, false);
        audio::playEffect(&AudioClipsSource::GlassDoorOpenClip);
        break;
    case Door_State::WoodenDoor:
        swing(leaf, false);
        if (Tuckbox) {
            setTuckAnimator(true);
            // Called by name after the delay, so this string has to follow any renaming of
            // AnimatorFalse.
            invoke("AnimatorFalse", kTuckSeconds);
            player::level::playEndCutScene();
        }
        break;
    case Door_State::GarageDoor:
        lift(leaf);
        audio::playEffect(&AudioClipsSource::GarageDoorOpen);
        break;
    case Door_State::MainDoor:
        swing(leaf, true);
        break;
    case Door_State::TuckDoor:
        return; // nothing moves, so the doorway stays as it was
    }
    setDoorway(kNavOpen);
}

// OpenDoorAxis is the final orientation, not a turn added to the current one: a yaw of 90 takes a
// leaf resting at 30 through 60 degrees. With world set it is measured in world space, otherwise
// relative to the leaf's parent.
void Door::swing(hb::SceneObject& leaf, bool world) {
    // The callback runs on later frames, so it holds references it can check rather than raw
    // pointers. If only the door is gone, the leaf still finishes its swing but no longer pushes
    // anyone.
    hb::Ref<hb::SceneObject> ref = &leaf;
    hb::Ref<Door> self = this;
    const hb::Quat to = hb::quatFromEuler(OpenDoorAxis);
    const hb::Quat from = world ? leaf.transform.rotation() : leaf.transform.localRotation;
    hb::engine().tweens().to(&leaf, from, to, kSwingSeconds, [ref, self, world](const hb::Quat& q) {
        hb::SceneObject* l = ref.get();
        if (!l) return;
        if (world)
            l->transform.setRotation(q);
        else
            l->transform.localRotation = q;
        if (Door* d = self.get()) d->clearTheWay(*l);
    });
}

// Here OpenDoorAxis is a position in the parent's space, the place where the leaf ends up, and not
// an angle or an offset.
void Door::lift(hb::SceneObject& leaf) {
    hb::Ref<hb::SceneObject> ref = &leaf;
    hb::Ref<Door> self = this;
    hb::engine().tweens().to(&leaf, leaf.transform.localPosition, OpenDoorAxis, kGarageSeconds,
                             [ref, self](const hb::Vec3& p) {
                                 hb::SceneObject* l = ref.get();
                                 if (!l) return;
                                 l->transform.localPosition = p;
                                 if (Door* d = self.get()) d->clearTheWay(*l);
                             });
}

// A character standing where the leaf swings to is moved out along the leaf's face, by its own
// controller: the move is a sweep, so it stops at a wall rather than passing through it.
void Door::clearTheWay(hb::SceneObject& leaf) {
    auto* box = leaf.getComponent<hb::BoxCollider>();
    if (!box || !box->enabled()) return;
    const hb::Vec3 half = box->size * 0.5f;
    const hb::Vec3 centre = leaf.transform.transformPoint(box->center);
    std::array<hb::Collider*, 8> near{};
    // A coarse filter only: half the box's diagonal plus a metre. The tests in the leaf's own
    // space below decide who is really in the way.
    const int n =
        hb::physics().overlapSphere(centre, glm::length(half) + 1.0f, near.data(), int(near.size()));
    for (int i = 0; i < n; ++i) {
        auto* cc = dynamic_cast<hb::CharacterController*>(near[size_t(i)]);
        if (!cc || !cc->enabled()) continue;
        // In the leaf's space the box stays axis-aligned whatever angle the swing has reached,
        // with z running through its thickness.
        const hb::Vec3 local = leaf.transform.inverseTransformPoint(cc->worldCenter()) - box->center;
        const float reach = cc->radius + cc->skinWidth;
        const float yReach = half.y + cc->height * 0.5f;
        // Sideways only half the reach counts, so a character just beyond the leaf's edge is left
        // alone.
        if (std::fabs(local.x) > half.x + reach * 0.5f || std::fabs(local.y) > yReach) continue;
        // How far the character overlaps the leaf's face: with half.z 0.05, reach 0.35 and a
        // centre 0.1 from the middle plane, it has to move 0.3.
        const float depth = half.z + reach - std::fabs(local.z);
        if (depth <= 0) continue;
        // Pushes towards the side the character's centre is already on; a centre exactly on the
        // middle plane goes to +z.
        const hb::Vec3 face = leaf.transform.rotation() * hb::Vec3(0, 0, local.z >= 0 ? 1.0f : -1.0f);
        // The vertical part is dropped so that a tilted leaf does not lift the character or press
        // it into the floor.
        cc->move(hb::Vec3(face.x, 0, face.z) * depth);
    }
}

void Door::setTuckAnimator(bool on) {
    hb::Animator* anim = Tuck ? Tuck->getComponent<hb::Animator>() : nullptr;
    if (anim)
        anim->setEnabled(on);
    else
        hb::logWarning("Door on '{}': Tuck has no Animator to {}", object().path(), on ? "start" : "stop");
}

void Door::AnimatorFalse() {
    setTuckAnimator(false);
}

// Does nothing without a leaf or a doorway volume, so a door that has no volume needs no special
// case in the callers.
void Door::setDoorway(uint16_t flags) {
    if (!DoorObject) return;
    if (hb::NavMeshVolume* way = doorwayOf(*DoorObject)) way->setFlags(flags);
}

HB_TYPE(Door) {
    t.field("OpenDoorAxis", &Door::OpenDoorAxis);
    t.field("DoorObject", &Door::DoorObject);
    t.field("Locked", &Door::Locked);
    t.field("Tuckbox", &Door::Tuckbox);
    t.field("Tuck", &Door::Tuck);
    t.field("DoorState", &Door::DoorState);
    t.method("IsLocked", &Door::IsLocked);
    t.method("OnInteract", &Door::OnInteract);
    t.method("AnimatorFalse", &Door::AnimatorFalse);
}
