/*
 * Ends the level from trigger volumes, either through the end cut-scene or straight to the
 * level-complete panel. The first four classes keep no state and stay in place, so a repeated
 * matching entry makes the same call again. InteracableButton works in two stages: entry reveals a
 * button, and the level ends only when ButtonAction runs.
 */
#include "player/zones/level_triggers.h"

#include "player/interaction/i_interactables.h"
#include "player/interaction/level_link.h"

#include "engine/physics/collider.h"
#include "engine/scene/registry.h"

namespace {

bool entered(const hb::Collider& other, const char* tag) {
    return other.object().compareTag(tag);
}

} // namespace

void LevelCompleteTrigger::start() {
    player::warnIfNoTrigger(*this);
}

void LevelCompleteTrigger::onTriggerEnter(hb::Collider&) {
    // Retagging this object disarms it without removing it, since the entering collider is not
    // looked at.
    if (object().compareTag("Trigger")) player::level::playEndCutScene();
}

// The empty body still registers the type, which content refers to by name; there are just no
// fields or methods to list.
HB_TYPE(LevelCompleteTrigger) {}

void ShoseLevelComplete::start() {
    player::warnIfNoTrigger(*this);
}

void ShoseLevelComplete::onTriggerEnter(hb::Collider& other) {
    if (entered(other, "Shoes")) player::level::playEndCutScene();
}

HB_TYPE(ShoseLevelComplete) {}

void TriggerLevelCom::start() {
    player::warnIfNoTrigger(*this);
}

void TriggerLevelCom::onTriggerEnter(hb::Collider& other) {
    if (entered(other, "Player")) player::level::openLevelComplete();
}

HB_TYPE(TriggerLevelCom) {}

void LevelTrigger::start() {
    player::warnIfNoTrigger(*this);
}

void LevelTrigger::onTriggerEnter(hb::Collider& other) {
    if (entered(other, "Player")) player::level::playEndCutScene();
}

HB_TYPE(LevelTrigger) {}

// InteracableButton -------------------------------------------------------------------------------

void InteracableButton::start() {
    player::warnIfNoTrigger(*this);
}

void InteracableButton::onTriggerEnter(hb::Collider& other) {
    // The second test drops an entry that arrives when this object or a parent is already hidden,
    // such as another contact reported after the first one hid the volume.
    if (!entered(other, "Player") || !object().activeInHierarchy()) return;
    // In level 12 a set Particale shows along with the button; in level 11 this line does nothing
    // and the button still shows.
    if (player::level::levelSelected() == kParticleLevel && Particale) Particale->setActive(true);
    if (Interacablebutton) Interacablebutton->setActive(true);
    object().setActive(false);
}

// Normally runs after entry has hidden this object, so nothing here may rely on it being active.
void InteracableButton::ButtonAction() {
    player::level::playEndCutScene();
    if (Trap) Trap->setActive(false);
}

HB_TYPE(InteracableButton) {
    t.field("Particale", &InteracableButton::Particale);
    t.field("Interacablebutton", &InteracableButton::Interacablebutton);
    t.field("Trap", &InteracableButton::Trap);
    t.field("FireParticale", &InteracableButton::FireParticale);
    t.method("ButtonAction", &InteracableButton::ButtonAction);
}
