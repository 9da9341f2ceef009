/*
 * Gives each spot its effect in OnInteract, which acts on the level through player::level or on
 * the character's MovementController. The gem and the mask use up their Once on the first call,
 * whatever follows. The acid only reads its mark at first and sets it when a character is about to
 * die. JumpArea needs no mark, because showing a hint that is already up changes nothing.
 */
#include "player/zones/spot_zones.h"

#include "audio/sound_cues.h"
#include "player/interaction/level_link.h"
#include "player/movement_controller.h"
#include "player/objects/carried.h"

#include "engine/log/log.h"
#include "engine/scene/registry.h"

// ZoneHandler -------------------------------------------------------------------------------------

void ZoneHandler::start() {
    player::warnIfNoTrigger(*this);
}

void ZoneHandler::OnInteract() {
    // first() tests and marks in one call, so a second call stops here before another gem is paid,
    // whatever becomes of the effect below.
    if (!fired_.first()) return;
    if (player::level::hudPresent()) player::level::addTempCoinsGems(0, 1);
    // The offset is added as it stands, not turned with the gem: a gem at (2, 1, 5) puts the
    // effect at (2.15, 1.1, 5). When no copy comes back, the gem still pays and hides.
    if (hb::SceneObject* copy = player::spawnAt(Partcicle.get(), transform()))
        copy->transform.setPosition(transform().position() + kEffectOffset);
    object().setActive(false);
}

HB_TYPE(ZoneHandler) {
    t.field("Delay", &ZoneHandler::Delay);
    t.field("Partcicle", &ZoneHandler::Partcicle);
    t.method("OnInteract", &ZoneHandler::OnInteract);
}

// AcidZone ----------------------------------------------------------------------------------------

void AcidZone::start() {
    player::warnIfNoTrigger(*this);
}

void AcidZone::OnInteract() {
    // The spill stays where it is; walking through it again while the fail cut-scene runs, or
    // after the level is decided, must not start a second death.
    if (fired_.done() || player::level::outcomeDecided()) return;
    hb::SceneObject* who = player::level::currentPlayer();
    auto* move = who ? who->getComponent<MovementController>() : nullptr;
    if (!move) {
        hb::logWarning("AcidZone '{}': no character in play with a MovementController to harm",
                       object().path());
        return;
    }
    // Marked only once a victim is certain. Had the test at the top used first(), a call with no
    // character in play would have used up the spill, and it could not kill later.
    fired_.first();
    move->IsDie();
    audio::playEffect(&AudioClipsSource::AcidClip);
}

HB_TYPE(AcidZone) {
    t.method("OnInteract", &AcidZone::OnInteract);
}

// JumpArea ----------------------------------------------------------------------------------------

void JumpArea::start() {
    player::warnIfNoTrigger(*this);
}

void JumpArea::OnInteract() {
    if (hb::SceneObject* hint = player::level::hudJumpText())
        hint->setActive(true);
    else
        hb::logDebug("JumpArea '{}': no HUD jump hint to show", object().path());
}

HB_TYPE(JumpArea) {
    t.method("OnInteract", &JumpArea::OnInteract);
}

// Mask --------------------------------------------------------------------------------------------

void Mask::start() {
    player::warnIfNoTrigger(*this);
}

void Mask::OnInteract() {
    if (!fired_.first()) return;
    object().setActive(false);
    // The mask on the head is optional: with the reference unset the level is still won.
    if (hb::SceneObject* m = maskOnCatHead.get()) m->setActive(true);
    player::level::openLevelComplete();
}

HB_TYPE(Mask) {
    t.field("maskOnCatHead", &Mask::maskOnCatHead);
    t.method("OnInteract", &Mask::OnInteract);
}
