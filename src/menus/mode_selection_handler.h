// menus/mode_selection_handler: the controller of the "ModeSelection" screen. The player picks
// Cat Mode (0) or Maid Mode (1); both are always open. A cat picture blinks as decoration: eyes
// open 0.4 to 0.8 s, closed 0.1 to 0.3 s, for as long as the screen lives. Leaves through the
// loading screen to level selection, or back to the main menu.
// Content sample:
//   {"type": "ModeSelectionHandler", "CatEyeOpen": {"ref": 30}, "CatEyeClose": {"ref": 31}}
//   a mode button: "onClick": [{"target": {"ref": 2}, "method": "SelectMode", "arg": 1}]
// Depends on core/game_manager, menus/menu_common, the engine scene.
#pragma once

#include "menus/menu_common.h"

#include "engine/scene/behaviour.h"

class ModeSelectionHandler : public hb::Behaviour {
public:
    static inline hb::Ref<ModeSelectionHandler> instance;

    menus::ObjectRef CatEyeOpen, CatEyeClose;

    static constexpr menus::BlinkTiming kBlink{0.4f, 0.8f, 0.1f, 0.3f};

    void awake() override;
    void start() override;

    void SelectMode(int mode);
    void BackButtonClick();
    void GenericButtonClick();
    void levelImagesBlinking();
};
