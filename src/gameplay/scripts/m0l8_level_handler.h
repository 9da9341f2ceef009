// gameplay/scripts/m0l8_level_handler: Cat level 8, Cheese Heist. When task 3 begins the Cheese
// object shows 1 s later (ActivationDelay, scaled game time: a pause holds it back); when task 4
// begins the mouse-trap drop zone shows.
//
// Content (on the level's LevelHandler object):
//   {"type": "M0L8_LevelHandler", "Cheese": {"ref": 31}, "MouseTrapDropZone": {"ref": 32},
//    "MouseTrap": {"ref": 33}}
// Main thread only. Depends on gameplay/i_level_handler, the engine scene.
#pragma once

#include "gameplay/i_level_handler.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

class M0L8_LevelHandler : public hb::Behaviour, public I_levelHandler {
public:
    static constexpr int kCheeseTask = 3;
    static constexpr int kTrapTask = 4;
    static constexpr float kCheeseDelay = 1; // seconds

    hb::Ref<hb::SceneObject> Cheese;
    hb::Ref<hb::SceneObject> MouseTrapDropZone;
    hb::Ref<hb::SceneObject> MouseTrap; // content only

    void start() override;
    void CheckPoint(int c) override;
    void ActivationDelay();
};
