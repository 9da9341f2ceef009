/*
 * Physics contacts and interaction are answered here with forces and with swaps of an intact
 * object for a broken copy. A WoodenBox rests on a timer, is freed by OnInteract and can then
 * break a window. Breakables reaches shatter() from both solid and trigger contacts, and hiding
 * itself there is what stops a second shatter. PushObject sets velocity directly instead of adding
 * force. Spawning and settling are borrowed from carried.
 */
#include "player/objects/physical.h"

#include "audio/sound_cues.h"
#include "player/interaction/level_link.h"
#include "player/objects/carried.h"

#include "engine/content/content.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace {

// A force acts for one step, so the speed gained is force × step / mass: 1000 N for 0.02 s on 10
// kg adds 2 m/s. An object without a Rigidbody is passed over silently.
void push(hb::SceneObject& o, const hb::Vec3& force) {
    if (hb::Rigidbody* rb = o.getComponent<hb::Rigidbody>()) rb->addForce(force, hb::ForceMode::Force);
}

} // namespace

// WoodenBox ---------------------------------------------------------------------------------------

void WoodenBox::start() {
    player::warnIfNoTrigger(*this);
    invoke("isKinematicDelay", kRestDelay);
}

void WoodenBox::isKinematicDelay() {
    player::settle(object());
}

void WoodenBox::OnInteract() {
    // A press before the box has come to rest must not be undone by the rest call.
    cancelInvoke("isKinematicDelay");
    // Must come before the push: a kinematic body does not respond to forces.
    if (hb::Rigidbody* rb = object().getComponent<hb::Rigidbody>()) rb->isKinematic = false;
    push(object(), kLaunchForce);
    player::level::nextCheckpoint(0);
}

void WoodenBox::onCollisionEnter(const hb::Collision& c) {
    // Without brokenWindowpos there is no pose for the pieces, so the whole reaction is left out,
    // push and sound included.
    if (!c.collider || !c.object().compareTag("SingleWindow") || !brokenWindowpos) return;
    player::spawnAt(brokenWindow.get(), brokenWindowpos->transform);
    brokenWindowpos->setActive(false);
    push(object(), kThroughWindowForce);
    audio::playEffect(&AudioClipsSource::GlassBreakClip);
}

HB_TYPE(WoodenBox) {
    t.field("brokenWindow", &WoodenBox::brokenWindow);
    t.field("brokenWindowpos", &WoodenBox::brokenWindowpos);
    t.method("OnInteract", &WoodenBox::OnInteract);
    t.method("isKinematicDelay", &WoodenBox::isKinematicDelay);
}

// Breakables --------------------------------------------------------------------------------------

void Breakables::shatter() {
    // Hidden first, so the activeInHierarchy checks in both contact callbacks turn away further
    // contacts.
    object().setActive(false);
    DummyBreakMesh = player::spawnAt(BreakMeshPrefab.get(), transform());
    if (UpdateCheckPoint) {
        // Post-increment: i is 0 on the first shatter and the cut-scene plays; on the next it is 1
        // and only the opponent turns. Shatters without UpdateCheckPoint are not counted.
        if (i++ == 0) player::level::playEndCutScene();
        player::level::opponentLookAtPlayer();
    }
    audio::playEffect(&AudioClipsSource::GlassBreakClip);
}

void Breakables::onCollisionEnter(const hb::Collision& c) {
    if (!c.collider || !object().activeInHierarchy()) return;
    if (c.object().compareTag("DropZone"))
        shatter();
    else if (c.object().compareTag("Player"))
        push(object(), kKickForce);
}

void Breakables::onTriggerEnter(hb::Collider& other) {
    // Solid drop zones are handled in onCollisionEnter.
    if (other.isTrigger && other.object().compareTag("DropZone") && object().activeInHierarchy()) shatter();
}

HB_TYPE(Breakables) {
    t.field("BreakMeshPrefab", &Breakables::BreakMeshPrefab);
    t.field("DummyBreakMesh", &Breakables::DummyBreakMesh);
    t.field("UpdateCheckPoint", &Breakables::UpdateCheckPoint);
    t.field("Delay", &Breakables::Delay);
    t.field("i", &Breakables::i);
}

// PushObject --------------------------------------------------------------------------------------

void PushObject::onControllerColliderHit(const hb::ControllerHit& hit) {
    hb::Rigidbody* rb = hit.rigidbody();
    // A WoodenBox at rest is kinematic, so bumping it does nothing until OnInteract has freed it.
    if (!rb || rb->isKinematic) return;
    // Replaces the old velocity. With strength 6, a direction of (0.6, -0.8, 0) gives (3.6, 0, 0):
    // the vertical part is dropped and the rest is not rescaled.
    rb->setVelocity({hit.moveDirection.x * PushStrength, 0, hit.moveDirection.z * PushStrength});
}

HB_TYPE(PushObject) {
    t.field("PushStrength", &PushObject::PushStrength);
}

// Cake --------------------------------------------------------------------------------------------

void Cake::onCollisionEnter(const hb::Collision& c) {
    const int ground = hb::layerFromName("Ground");
    // A negative index is rejected, so without a "Ground" layer no landing counts.
    if (!c.collider || ground < 0 || c.layer() != ground || !object().compareTag("Cake")) return;
    player::level::nextCheckpoint(1);
    object().setTag("Untagged");
}

HB_TYPE(Cake) {}
