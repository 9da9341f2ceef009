/*
 * Checks its one scene reference at start and activates that object at a single checkpoint; an
 * unset reference costs a warning, nothing more.
 */
#include "gameplay/scripts/m0l7_level_handler.h"

#include "gameplay/scripts/script_refs.h"

#include "engine/scene/registry.h"

void M0L7_LevelHandler::start() {
    gameplay::warnUnsetRefs(*this, {{"DroppedOilOnFLoor", DroppedOilOnFLoor.isValid()}});
}

void M0L7_LevelHandler::CheckPoint(int c) {
    if (c == kShowTask && DroppedOilOnFLoor) DroppedOilOnFLoor->setActive(true);
}

HB_TYPE(M0L7_LevelHandler) {
    t.field("DroppedOilOnFLoor", &M0L7_LevelHandler::DroppedOilOnFLoor);
}
