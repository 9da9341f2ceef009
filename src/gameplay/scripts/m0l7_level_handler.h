// gameplay/scripts/m0l7_level_handler: Cat level 7, Slippery Floor. When task 3 begins the oil
// spilt on the floor shows.
//
// Content (on the level's LevelHandler object):
//   {"type": "M0L7_LevelHandler", "DroppedOilOnFLoor": {"ref": 30}}
// Main thread only. Depends on gameplay/i_level_handler, the engine scene.
#pragma once

#include "gameplay/i_level_handler.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

class M0L7_LevelHandler : public hb::Behaviour, public I_levelHandler {
public:
    static constexpr int kShowTask = 3;

    hb::Ref<hb::SceneObject> DroppedOilOnFLoor;

    void start() override;
    void CheckPoint(int c) override;
};
