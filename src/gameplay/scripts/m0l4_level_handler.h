// gameplay/scripts/m0l4_level_handler: cat level 4's script ("Car Keys"). The garage doors are
// locked from the start; when task 4 begins they unlock, and when task 5 begins the key the cat
// carried is gone from its mouth and the HUD's drop button with it.
// Content: {"type": "M0L4_LevelHandler", "GarageDoorTrigger1": {"ref": 40},
//           "GarageDoorTrigger2": {"ref": 41}, "KeyyInCatMouth": {"ref": 42}}
// Depends on gameplay/i_level_handler, gameplay/ui_manager, gameplay/scripts/garage_doors.
#pragma once

#include "gameplay/i_level_handler.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

class M0L4_LevelHandler : public hb::Behaviour, public I_levelHandler {
public:
    static constexpr int kGarageOpens = 4;
    static constexpr int kKeyDelivered = 5;

    hb::Ref<hb::SceneObject> GarageDoorTrigger1, GarageDoorTrigger2; // triggers carrying a Door
    hb::Ref<hb::SceneObject> KeyyInCatMouth;                         // the key shown in the mouth

    void start() override;
    void CheckPoint(int c) override;
};
