/*
 * At start this locks the house's doors and then advances the level twice, through the
 * controller's shared instance; without a controller it warns and does neither.
 */
#include "gameplay/scripts/m0l0_level_handler.h"

#include "gameplay/gameplay_handler.h"

#include "engine/log/log.h"
#include "engine/scene/registry.h"

void M0L0_LevelHandler::start() {
    GameplayHandler* g = GameplayHandler::instance.get();
    if (!g) {
        hb::logWarning("M0L0_LevelHandler on '{}': no GameplayHandler, the level's start is skipped",
                       object().path());
        return;
    }
    // Starting from task 0, the two calls step to 1 and then 2.
    g->AllDoorsLocked(true);
    g->OnNextCheckpoint(0);
    g->OnNextCheckpoint(0);
}

HB_TYPE(M0L0_LevelHandler) {
    t.method("CheckPoint", &M0L0_LevelHandler::CheckPoint);
}
