/*
 * Switches buttons on and off as colliders enter three kinds of volume. Nothing here reacts to a
 * collider leaving, so a button stays as the last entry left it until other code changes it. The
 * box goes one step further: its button leads to AnimatorFalse, which ends the level.
 */
#include "player/zones/button_volumes.h"

#include "player/interaction/i_interactables.h"
#include "player/interaction/level_link.h"

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/registry.h"

namespace {

void show(hb::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

bool isPlayer(const hb::Collider& other) {
    return other.object().compareTag("Player");
}

} // namespace

// TuckBocOpen -------------------------------------------------------------------------------------

void TuckBocOpen::awake() {
    if (!Instance) Instance = this;
}

void TuckBocOpen::start() {
    player::warnIfNoTrigger(*this);
}

// The collider has no name because only this object's own tag decides, so whatever enters,
// character or not, has the same effect.
void TuckBocOpen::onTriggerEnter(hb::Collider&) {
    if (object().compareTag("TuckBox")) {
        show(interactbtn.get(), true);
        show(player::level::hudJoyStick(), false);
        // Without this return the test below would run too, find that "TuckBox" is not "Box", and
        // hide the button just shown.
        return;
    }
    show(interactbtn.get(), object().compareTag("Box"));
}

void TuckBocOpen::AnimatorFalse() {
    show(interactbtn.get(), false);
    // An unset Tuck and a Tuck without an Animator both give null here and lead to the warning.
    // The cut-scene below plays in either case, so missing content does not keep the level from
    // ending.
    if (auto* a = Tuck ? Tuck->getComponent<hb::Animator>() : nullptr)
        a->setEnabled(true);
    else
        hb::logWarning("TuckBocOpen '{}': Tuck has no Animator to start", object().path());
    player::level::playEndCutScene();
}

HB_TYPE(TuckBocOpen) {
    t.field("Tuck", &TuckBocOpen::Tuck);
    t.field("interactbtn", &TuckBocOpen::interactbtn);
    t.method("AnimatorFalse", &TuckBocOpen::AnimatorFalse);
}

// FrigeOpen ---------------------------------------------------------------------------------------

void FrigeOpen::awake() {
    if (!Instance) Instance = this;
}

void FrigeOpen::start() {
    player::warnIfNoTrigger(*this);
}

void FrigeOpen::onTriggerEnter(hb::Collider& other) {
    if (isPlayer(other)) {
        // The generic button makes way for the fridge's own. This volume only ever hides it: the
        // other branch takes PickButton away but does not bring the generic one back.
        show(player::level::interactionBtn(), false);
        show(PickButton.get(), true);
    } else {
        show(PickButton.get(), false);
    }
}

HB_TYPE(FrigeOpen) {
    t.field("Frige", &FrigeOpen::Frige);
    t.field("PickButton", &FrigeOpen::PickButton);
}

// CheeseCollider ----------------------------------------------------------------------------------

void CheeseCollider::awake() {
    if (!Instance) Instance = this;
}

void CheeseCollider::start() {
    // The cheese's volume stays off until the fridge has opened.
    player::warnIfNoTrigger(*this, true);
}

void CheeseCollider::onTriggerEnter(hb::Collider& other) {
    show(ButtonInteract.get(), isPlayer(other));
}

HB_TYPE(CheeseCollider) {
    t.field("ButtonInteract", &CheeseCollider::ButtonInteract);
}
