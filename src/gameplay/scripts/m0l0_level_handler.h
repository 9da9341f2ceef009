// gameplay/scripts/m0l0_level_handler: cat level 0's script. The cat wakes up in a house whose
// doors are all locked, and the first two tasks are only the lead-in: at start every door of the
// house is locked and the level moves on to task 2 at once. Later task steps need nothing.
// Content: {"type": "M0L0_LevelHandler"} on the level's LevelHandler object.
// Depends on gameplay/gameplay_handler, gameplay/i_level_handler, the engine scene.
#pragma once

#include "gameplay/i_level_handler.h"

#include "engine/scene/behaviour.h"

class M0L0_LevelHandler : public hb::Behaviour, public I_levelHandler {
public:
    void start() override;
    void CheckPoint(int) override {}
};
