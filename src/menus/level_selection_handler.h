// menus/level_selection_handler: the controller of the "LevelSelection" screen. Shows the levels
// of the chosen mode (GameManager.ModeSelected): levels 0 up to the mode's progress counter in
// GameData (M0LevelCompleted / M1LevelCompleted) lose their lock overlay (the third child of
// their button) and show their picture; the newest open level's picture blinks (0.4 to 0.8 s
// each way). The counter is written under the store key "LevelReached" each time the screen
// opens. Choosing a level leaves through the loading screen to the cat shop.
//
// The scene holds one level list per mode (CatLevels, MaidLevels); at wake-up the chosen mode's
// list is shown and becomes Content, LevelButton, ImageAnim_1 and ImageAnim_2. A locked level's
// overlay has its own button (LockedLevelClick: the locked click sound), so the tap never reaches
// the level button beneath.
// Content sample:
//   {"type": "LevelSelectionHandler", "Gdata": "data/game_data.json",
//    "CatLevels": {"Root": {"ref": 40}, "Content": {"ref": 41}, "LevelButton": [{"ref": 50}, ...],
//                  "ImageAnim_1": [...], "ImageAnim_2": [...]}, "MaidLevels": {...}}
// Depends on core/game_manager, core/game_data, menus/menu_common, the engine scene, ui and store.
#pragma once

#include "core/game_data.h"
#include "menus/menu_common.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/record_codec.h"
#include "engine/ui/rect_transform.h"

#include <cstdint>
#include <memory>
#include <vector>

// One mode's level list on the screen.
struct LevelList {
    HB_INLINE_RECORD;
    menus::ObjectRef Root;              // shown only for its mode
    hb::Ref<hb::RectTransform> Content; // the scrolling content of the list
    std::vector<menus::ObjectRef> LevelButton, ImageAnim_1, ImageAnim_2;
};

class LevelSelectionHandler : public hb::Behaviour {
public:
    static inline hb::Ref<LevelSelectionHandler> instance;
    static constexpr const char* kLevelReachedKey = "LevelReached";
    static constexpr menus::BlinkTiming kBlink{0.4f, 0.8f, 0.4f, 0.8f};

    std::shared_ptr<GameData> Gdata;
    LevelList CatLevels, MaidLevels;
    // The chosen mode's list (filled from CatLevels or MaidLevels at wake-up when those are set).
    hb::Ref<hb::RectTransform> Content;
    std::vector<menus::ObjectRef> LevelButton, ImageAnim_1, ImageAnim_2;
    int32_t length = 0; // the level whose picture blinks

    void awake() override;
    void start() override;

    void SelectLevel(int level);
    void BackButtonClick();
    void ResetButtons();
    void GenericButtonClick();
    void LockedLevelClick();
    void levelImagesBlinking();
};
