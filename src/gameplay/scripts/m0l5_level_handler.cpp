/*
 * Locks the level's two garage doors through the shared helper at start, then answers a single
 * checkpoint by asking the HUD for its locked-door notice. The script keeps no state of its own.
 */
#include "gameplay/scripts/m0l5_level_handler.h"

#include "gameplay/scripts/garage_doors.h"
#include "gameplay/scripts/script_refs.h"
#include "gameplay/ui_manager.h"

#include "engine/scene/registry.h"

void M0L5_LevelHandler::start() {
    gameplay::warnUnsetRefs(*this, {{"GarageDoorTrigger1", GarageDoorTrigger1.isValid()},
                                    {"GarageDoorTrigger2", GarageDoorTrigger2.isValid()}});
    gameplay::scripts::lockGarageDoors(*this, GarageDoorTrigger1, GarageDoorTrigger2, true, true);
}

void M0L5_LevelHandler::CheckPoint(int c) {
    if (c != kLockedNotice) return;
    // Without a live HUD the notice is skipped; the doors stay as start left them.
    if (UIManager* ui = UIManager::instance.get()) ui->ShowDoorLockedText();
}

HB_TYPE(M0L5_LevelHandler) {
    t.field("GarageDoorTrigger1", &M0L5_LevelHandler::GarageDoorTrigger1);
    t.field("GarageDoorTrigger2", &M0L5_LevelHandler::GarageDoorTrigger2);
    t.method("CheckPoint", &M0L5_LevelHandler::CheckPoint);
}
