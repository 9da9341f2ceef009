/*
 * Reveals two level objects at two checkpoints, one at once and the other through a delayed call.
 */
#include "gameplay/scripts/m0l8_level_handler.h"

#include "gameplay/scripts/script_refs.h"

#include "engine/scene/registry.h"

void M0L8_LevelHandler::start() {
    gameplay::warnUnsetRefs(
        *this, {{"Cheese", Cheese.isValid()}, {"MouseTrapDropZone", MouseTrapDropZone.isValid()}});
}

void M0L8_LevelHandler::CheckPoint(int c) {
    // The delayed call is looked up by name, so this string must match the method registered in
    // HB_TYPE below.
    if (c == kCheeseTask) invoke("ActivationDelay", kCheeseDelay);
    if (c == kTrapTask && MouseTrapDropZone) MouseTrapDropZone->setActive(true);
}

void M0L8_LevelHandler::ActivationDelay() {
    if (Cheese) Cheese->setActive(true);
}

HB_TYPE(M0L8_LevelHandler) {
    t.field("Cheese", &M0L8_LevelHandler::Cheese);
    t.field("MouseTrapDropZone", &M0L8_LevelHandler::MouseTrapDropZone);
    t.field("MouseTrap", &M0L8_LevelHandler::MouseTrap);
    t.method("ActivationDelay", &M0L8_LevelHandler::ActivationDelay);
}
