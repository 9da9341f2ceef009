// gameplay/scripts/m0l3_level_handler: Cat level 3, The Cage. When task 1 is reached the cage
// shows. Level 3 begins at task 1 without an advance (its first advance reaches task 2), so in
// play this call does not come: content that needs the cage from the start shows it itself.
//
// Content (on the level's LevelHandler object):
//   {"type": "M0L3_LevelHandler", "Cage": {"ref": 30}}
// Main thread only. Depends on gameplay/i_level_handler, the engine scene.
#pragma once

#include "gameplay/i_level_handler.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

class M0L3_LevelHandler : public hb::Behaviour, public I_levelHandler {
public:
    static constexpr int kShowTask = 1;

    hb::Ref<hb::SceneObject> Cage;

    void start() override;
    void CheckPoint(int c) override;
};
