/*
 * Shows the Cage object when its task index arrives; an unset reference is reported at start and
 * then skipped.
 */
#include "gameplay/scripts/m0l3_level_handler.h"

#include "gameplay/scripts/script_refs.h"

#include "engine/scene/registry.h"

void M0L3_LevelHandler::start() {
    gameplay::warnUnsetRefs(*this, {{"Cage", Cage.isValid()}});
}

void M0L3_LevelHandler::CheckPoint(int c) {
    if (c == kShowTask && Cage) Cage->setActive(true);
}

HB_TYPE(M0L3_LevelHandler) {
    t.field("Cage", &M0L3_LevelHandler::Cage);
}
