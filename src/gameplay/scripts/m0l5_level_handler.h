// gameplay/scripts/m0l5_level_handler: cat level 5's script ("Locked Out"). The garage doors are
// locked from the start, and when task 1 begins the HUD says that the doors are locked.
// Content: {"type": "M0L5_LevelHandler", "GarageDoorTrigger1": {"ref": 40},
//           "GarageDoorTrigger2": {"ref": 41}}
// Depends on gameplay/i_level_handler, gameplay/ui_manager, gameplay/scripts/garage_doors.
#pragma once

#include "gameplay/i_level_handler.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

class M0L5_LevelHandler : public hb::Behaviour, public I_levelHandler {
public:
    static constexpr int kLockedNotice = 1;

    hb::Ref<hb::SceneObject> GarageDoorTrigger1, GarageDoorTrigger2; // triggers carrying a Door

    void start() override;
    void CheckPoint(int c) override;
};
