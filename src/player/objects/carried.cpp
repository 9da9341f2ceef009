/*
 * Carrying works by swapping which of two scene objects is shown: the picked object itself or its
 * copy in the mouth. OnInteract hides the object and sets live_.carried; DropButtonClick requires
 * that flag and brings the object back at the copy's pose; a drop zone's trigger then schedules
 * kinematicDelay, which ends the carrying. OneTime and OneTimeDrop are latches, so a second
 * pick-up or zone entry does not advance progress again. When RollerScates sits on the same
 * object, ObjectToPick leaves the zone to it, and the skates remove ObjectToPick after their
 * second delivery.
 */
#include "player/objects/carried.h"

#include "audio/sound_cues.h"
#include "player/interaction/level_link.h"
#include "player/tutorial/tutorial_handler.h"

#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <vector>

namespace player {

hb::SceneObject* spawnAt(const hb::SceneObject* templ, const hb::Transform& at) {
    if (!templ) return nullptr;
    hb::SceneObject* copy = hb::engine().instantiate(*templ);
    // The pose is set before the copy is activated, so a copy that starts hidden first appears in
    // its final place. Scale is not taken from AT.
    copy->transform.setPosition(at.position());
    copy->transform.setRotation(at.rotation());
    copy->setActive(true);
    return copy;
}

void settle(hb::SceneObject& o) {
    if (hb::Rigidbody* rb = o.getComponent<hb::Rigidbody>())
        rb->isKinematic = true;
    else
        hb::logWarning("'{}' has no Rigidbody to settle", o.path());
}

void checkDropZones() {
    // Static, so the list lasts across pick-ups and scenes; it gains one entry for each zone
    // reported and is not cleared.
    static std::vector<hb::Ref<hb::SceneObject>> named;
    std::vector<hb::SceneObject*> zones;
    hb::engine().findAllWithTag("DropZone", zones);
    for (hb::SceneObject* z : zones) {
        std::vector<hb::Collider*> colliders;
        z->getComponentsInChildren(colliders, true);
        // any_of is false for an empty list, so a zone with no collider at all is reported too.
        if (std::any_of(colliders.begin(), colliders.end(), [](hb::Collider* c) { return c->isTrigger; }))
            continue;
        if (std::find(named.begin(), named.end(), hb::Ref<hb::SceneObject>(z)) != named.end()) continue;
        named.push_back(z);
        hb::logWarning("drop zone '{}' has no trigger collider: nothing can be delivered there", z->path());
    }
}

} // namespace player

namespace {

// Relies on child order in the content: whatever sits at index 0 disappears on delivery.
void hideFirstChild(hb::SceneObject& o) {
    if (hb::SceneObject* c = o.child(0)) c->setActive(false);
}

// The tutorial's steps; absent (a debug line) in fixture scenes without one.
TutorialHandler* tutorial() {
    TutorialHandler* t = TutorialHandler::instance.get();
    if (!t) hb::logDebug("no TutorialHandler: the tutorial step is skipped");
    return t;
}

void hideHudButtons() {
    if (hb::SceneObject* b = player::level::hudDropButton()) b->setActive(false);
    if (hb::SceneObject* b = player::level::hudInteractButton()) b->setActive(false);
}

} // namespace

// ObjectToPick ------------------------------------------------------------------------------------

void ObjectToPick::start() {
    player::warnIfNoTrigger(*this);
    // Overwrites whatever value the content gave this field.
    InGameplay = player::level::inGameplay();
    // Outside gameplay no listener is added and dropWidget stays null, so onDestroy has nothing to
    // remove.
    if (!InGameplay) return;
    hb::SceneObject* drop = player::level::hudDropButton();
    hb::Button* widget = drop ? drop->getComponent<hb::Button>() : nullptr;
    if (!widget) {
        hb::logWarning("ObjectToPick '{}': the HUD has no drop button; it cannot be dropped",
                       object().path());
        return;
    }
    // The lambda holds a Ref and tests it on each click, so a click arriving after the component
    // has gone does nothing.
    live_.listener = widget->onClick.addListener([self = hb::Ref<ObjectToPick>(this)] {
        if (self) self->DropButtonClick();
    });
    // Kept beside the listener number because onDestroy needs both to unsubscribe.
    live_.dropWidget = widget;
}

void ObjectToPick::onDestroy() {
    if (hb::Button* b = live_.dropWidget.get()) b->onClick.removeListener(live_.listener);
    // A delivered or tutorial-dropped object has already cleared this flag, so its normal removal
    // ends here without touching the HUD.
    if (!live_.carried) return;
    // Nothing is left to drop: the mouth copy and the drop button would otherwise stay for good.
    // (Not a warning: every carried object goes this way when the level scene unloads.)
    hb::logDebug("ObjectToPick '{}' destroyed while carried", object().path());
    if (ObjectInCatMouth) ObjectInCatMouth->setActive(false);
    if (InGameplay)
        if (hb::SceneObject* b = player::level::hudDropButton()) b->setActive(false);
}

void ObjectToPick::OnInteract() {
    object().setActive(false);
    if (ObjectInCatMouth) ObjectInCatMouth->setActive(true);
    live_.carried = true;
    player::checkDropZones();
    // Sits outside the OneTime check, so it runs on repeated pick-ups as well as the first.
    if (InGameplay && player::level::levelSelected() != kNoWinLevel) player::level::openLevelComplete();
    if (!OneTime) {
        if (InGameplay) {
            player::level::nextCheckpoint(0);
        } else {
            if (TutorialHandler* t = tutorial()) {
                t->NextControllActive();
                t->NextBlackImage();
            }
        }
        // Set even when no TutorialHandler was found: the step is skipped for good, not retried at
        // the next pick-up.
        OneTime = true;
    }
    audio::playEffect(&AudioClipsSource::PickClip);
}

void ObjectToPick::DropButtonClick() {
    // The drop button serves every object that listens to it; only the one in the mouth drops.
    if (!live_.carried) return;
    // Cleared before the destroy below, because onDestroy would otherwise take this for an object
    // lost while still in the mouth.
    live_.carried = false;
    if (ObjectInCatMouth) {
        ObjectInCatMouth->setActive(false);
        // Done while the object is still hidden, so it reappears already at the mouth. Without a
        // mouth copy it comes back where it was picked up.
        transform().setPosition(ObjectInCatMouth->transform.position());
        transform().setRotation(ObjectInCatMouth->transform.rotation());
    }
    // Clears any speed left from before the pick-up, so the fall starts from rest.
    if (hb::Rigidbody* rb = object().getComponent<hb::Rigidbody>()) rb->setVelocity({0, 0, 0});
    object().setActive(true);
    if (InGameplay) {
        if (hb::SceneObject* b = player::level::hudDropButton()) b->setActive(false);
    } else {
        if (TutorialHandler* t = tutorial()) t->DropBtnClick();
        // In the tutorial a single drop ends the object's part: the component goes at once,
        // without waiting for a drop zone or the settle delay.
        object().setTag("Untagged");
        hb::engine().destroy(this);
    }
    audio::playEffect(&AudioClipsSource::DropClip);
}

void ObjectToPick::onTriggerEnter(hb::Collider& other) {
    // OneTimeDrop also covers the second before kinematicDelay runs: a body that bounces out and
    // back in after 0.5 s is not delivered twice.
    if (OneTimeDrop || !other.isTrigger || !other.object().compareTag("DropZone")) return;
    // On the skates the skates count the deliveries: one entry is one task step, and the skates
    // must stay carriable for their second delivery.
    if (object().getComponent<RollerScates>()) return;
    other.object().setActive(DropZoneActive);
    hideFirstChild(object());
    // The string must match the name registered in HB_TYPE below; rename both together.
    invoke("kinematicDelay", kSettleDelay);
    if (InGameplay)
        player::level::nextCheckpoint(1);
    else
        object().setTag("Untagged");
    OneTimeDrop = true;
}

void ObjectToPick::kinematicDelay() {
    player::settle(object());
    if (InGameplay)
        hideHudButtons();
    else if (TutorialHandler* t = tutorial())
        t->DropBtnClick();
    // Removes the component, not the object, which stays in the scene as delivered. onDestroy then
    // takes the listener off the drop button.
    hb::engine().destroy(this);
}

HB_TYPE(ObjectToPick) {
    t.field("ObjectInCatMouth", &ObjectToPick::ObjectInCatMouth);
    t.field("Delay", &ObjectToPick::Delay);
    t.field("OneTime", &ObjectToPick::OneTime);
    t.field("OneTimeDrop", &ObjectToPick::OneTimeDrop);
    t.field("DropZoneActive", &ObjectToPick::DropZoneActive);
    t.field("Breakables", &ObjectToPick::Breakables);
    t.field("InGameplay", &ObjectToPick::InGameplay);
    t.method("OnInteract", &ObjectToPick::OnInteract);
    t.method("DropButtonClick", &ObjectToPick::DropButtonClick);
    t.method("kinematicDelay", &ObjectToPick::kinematicDelay);
}

// RollerScates ------------------------------------------------------------------------------------

void RollerScates::onTriggerEnter(hb::Collider& other) {
    if (!other.isTrigger || !other.object().compareTag("DropZone")) return;
    // The skates' solid body and their reach volume both enter the zone: one drop, one delivery.
    if (live_.zone.get() == &other.object()) {
        ++live_.inside;
        return;
    }
    live_.zone = &other.object();
    live_.inside = 1;
    // Tested after the zone is recorded, so enter and exit bookkeeping stays right even when
    // deliveries no longer count.
    if (Count >= kCountedDeliveries) return;
    // Count is raised further down, so 1 here means the second delivery; the first leaves the
    // zone's shown state alone.
    if (Count == 1) other.object().setActive(DropZoneActive);
    hideFirstChild(object());
    invoke("kinematicDelay", ObjectToPick::kSettleDelay);
    player::level::nextCheckpoint(1);
    // Raised now, so kinematicDelay a second later reads 1 after the first delivery and 2 after
    // the second.
    ++Count;
    audio::playEffect(&AudioClipsSource::TaskDoneClip);
}

// A leftover count would make a drop back into the same zone look like a second collider following
// the first, and the delivery would be lost.
void RollerScates::onDisable() {
    // Hidden (taken in the mouth) the skates are in no zone, whatever exits reached them.
    live_.zone = nullptr;
    live_.inside = 0;
}

void RollerScates::onTriggerExit(hb::Collider& other) {
    // The decrement runs only when the exit is from the recorded zone; exits from another zone, or
    // after onDisable, leave the count unchanged.
    if (live_.zone.get() == &other.object() && --live_.inside <= 0) live_.zone = nullptr;
}

void RollerScates::kinematicDelay() {
    hideHudButtons();
    // After the first delivery the skates lie loose in the zone, to be carried on to the next.
    if (Count < kCountedDeliveries) return;
    player::settle(object());
    // RollerScates itself stays on the object; its Count check keeps later entries without effect.
    if (ObjectToPick* pick = object().getComponent<ObjectToPick>()) hb::engine().destroy(pick);
}

HB_TYPE(RollerScates) {
    t.field("Delay", &RollerScates::Delay);
    t.field("OneTime", &RollerScates::OneTime);
    t.field("OneTimeDrop", &RollerScates::OneTimeDrop);
    t.field("DropZoneActive", &RollerScates::DropZoneActive);
    t.field("Count", &RollerScates::Count);
    t.method("kinematicDelay", &RollerScates::kinematicDelay);
}

// Pickable ----------------------------------------------------------------------------------------

void Pickable::start() {
    player::warnIfNoTrigger(*this);
}

void Pickable::OnInteract() {
    // Without a template spawnAt returns nullptr and the object simply hides.
    player::spawnAt(Partcicle.get(), transform());
    object().setActive(false);
}

HB_TYPE(Pickable) {
    t.field("Delay", &Pickable::Delay);
    t.field("Partcicle", &Pickable::Partcicle);
    t.method("OnInteract", &Pickable::OnInteract);
}
