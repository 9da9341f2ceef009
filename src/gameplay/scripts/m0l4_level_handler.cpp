/*
 * Locks both garage doors at start and reacts to two later task steps: one unlocks the doors, the
 * other hides the carried key and the HUD's drop button. Other steps change nothing.
 */
#include "gameplay/scripts/m0l4_level_handler.h"

#include "gameplay/scripts/garage_doors.h"
#include "gameplay/scripts/script_refs.h"
#include "gameplay/ui_manager.h"

#include "engine/scene/registry.h"

using gameplay::scripts::lockGarageDoors;

void M0L4_LevelHandler::start() {
    gameplay::warnUnsetRefs(*this, {{"GarageDoorTrigger1", GarageDoorTrigger1.isValid()},
                                    {"GarageDoorTrigger2", GarageDoorTrigger2.isValid()},
                                    {"KeyyInCatMouth", KeyyInCatMouth.isValid()}});
    // Only this call reports a trigger without a Door, so the unlock later does not repeat the
    // warning.
    lockGarageDoors(*this, GarageDoorTrigger1, GarageDoorTrigger2, true, true);
}

void M0L4_LevelHandler::CheckPoint(int c) {
    if (c == kGarageOpens) {
        lockGarageDoors(*this, GarageDoorTrigger1, GarageDoorTrigger2, false, false);
    } else if (c == kKeyDelivered) {
        // The key and the button are checked separately, so a missing key, UIManager or DropButton
        // does not stop the other from being hidden.
        if (KeyyInCatMouth) KeyyInCatMouth->setActive(false);
        UIManager* ui = UIManager::instance.get();
        if (hb::SceneObject* drop = ui ? ui->DropButton.get() : nullptr) drop->setActive(false);
    }
}

HB_TYPE(M0L4_LevelHandler) {
    t.field("GarageDoorTrigger1", &M0L4_LevelHandler::GarageDoorTrigger1);
    t.field("GarageDoorTrigger2", &M0L4_LevelHandler::GarageDoorTrigger2);
    t.field("KeyyInCatMouth", &M0L4_LevelHandler::KeyyInCatMouth);
    t.method("CheckPoint", &M0L4_LevelHandler::CheckPoint);
}
