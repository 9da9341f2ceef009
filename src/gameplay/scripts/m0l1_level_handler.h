// gameplay/scripts/m0l1_level_handler: Cat level 1, Garden Friends. When task 2 begins the two
// friend cats turn, once, to face the player's character (upright: only their heading changes);
// they do not keep tracking it.
//
// Content (on the level's LevelHandler object):
//   {"type": "M0L1_LevelHandler", "freind1": {"ref": 21}, "freind2": {"ref": 22}}
// Main thread only. Depends on gameplay/gameplay_handler, gameplay/i_level_handler, the engine scene.
#pragma once

#include "gameplay/i_level_handler.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

class M0L1_LevelHandler : public hb::Behaviour, public I_levelHandler {
public:
    static constexpr int kGreetTask = 2;

    hb::Ref<hb::SceneObject> freind1, freind2; // the friend cats

    void start() override;
    void CheckPoint(int c) override;
};
