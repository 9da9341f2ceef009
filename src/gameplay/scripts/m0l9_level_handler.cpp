/*
 * Checks its one scene reference at start and activates that object at a single checkpoint; later
 * checkpoints leave it as it is.
 */
#include "gameplay/scripts/m0l9_level_handler.h"

#include "gameplay/scripts/script_refs.h"

#include "engine/scene/registry.h"

void M0L9_LevelHandler::start() {
    gameplay::warnUnsetRefs(*this, {{"FireWorksTimeline", FireWorksTimeline.isValid()}});
}

void M0L9_LevelHandler::CheckPoint(int c) {
    if (c == kShowTask && FireWorksTimeline) FireWorksTimeline->setActive(true);
}

HB_TYPE(M0L9_LevelHandler) {
    t.field("FireWorksTimeline", &M0L9_LevelHandler::FireWorksTimeline);
}
