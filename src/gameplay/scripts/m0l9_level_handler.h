// gameplay/scripts/m0l9_level_handler: Cat level 9, Fireworks. When task 2 begins the fireworks
// timeline shows (and so plays).
//
// Content (on the level's LevelHandler object):
//   {"type": "M0L9_LevelHandler", "FireWorksTimeline": {"ref": 30}}
// Main thread only. Depends on gameplay/i_level_handler, the engine scene.
#pragma once

#include "gameplay/i_level_handler.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

class M0L9_LevelHandler : public hb::Behaviour, public I_levelHandler {
public:
    static constexpr int kShowTask = 2;

    hb::Ref<hb::SceneObject> FireWorksTimeline;

    void start() override;
    void CheckPoint(int c) override;
};
