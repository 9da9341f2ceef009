// analytics/game_analytics_manager: reports the player's progress to the analytics SDK as
// progression events — the first visit of each menu screen, once per installation, and every
// level start, completion and failure with the mode and the level number.
//
// The screens never call it: the game manager's milestones (FirstLoadingGA, MainMenuGA, ...)
// reach it through the hooks it installs when it wakes (GameManager::analyticsHooks()).
//
// Events (status, texts), written exactly so:
//   GA_FirstLoading        start  "First_Loading"         first-visit flag GA.FirstLoading
//   GA_MainMenu            start  "Main_Menu"             GA.MainMenu
//   GA_Tutorial            start  "Tutorial"              GA.Tutorial
//   GA_LevelSelection      start  "Level_Selection"       GA.LevelSelection
//   GA_CharacterSelection  start  "Character_Selection"   GA.CharacterSelection
//   GA_GarageSelection     start  "Garage_Selection"      GA.GarageSelection (nothing calls it)
//   GA_ModeSelection       start  "Mode_Selection"        GA.ModeSelection
//   GA_GamePlayStart       start     <mode>, "GameplayStartWithLevel" N
//   GA_LevelComplete       complete  <mode>, "Level" N "Completed"
//   GA_LevelFail           fail      <mode>, "Level" N "Failed"
// <mode> is "Cat Mode" when GameManager.ModeSelected is 0, "Maid Mode" otherwise; N is
// GameManager.LevelSelected in decimal, plus 1 when isLevelStartingFrom0.
// A first visit sets its flag and saves the GA record (PersistentDataManager), so the next
// start of the game does not report it again; level events carry no flag and are sent every
// time they happen.
//
// Lives in the boot scene and survives scene loads; one instance (a later copy destroys its own
// object). Initializes the SDK (analytics/sdk/analytics_sdk.h) before its first frame.
// Content sample:
//   {"type": "GameAnalyticsManager", "_GA": "data/game_analytics.json", "isLevelStartingFrom0": true}
// Depends on analytics/sdk, core/game_manager, core/persistent_data_manager, engine scene.
#pragma once

#include "analytics/sdk/progression_event.h"
#include "core/game_data.h"

#include "engine/scene/behaviour.h"

#include <cstdint>
#include <memory>
#include <string>

namespace GameAnalyticsBrannoch {

class GameAnalyticsManager : public hb::Behaviour {
public:
    static inline hb::Ref<GameAnalyticsManager> instance;

    std::shared_ptr<GA> _GA;           // the shared first-visit record (content-set)
    int32_t LevelSelected = 0;         // the level number of the event being sent; 0 between events
    bool isLevelStartingFrom0 = false; // content: true makes the reports count levels from 1

    void awake() override;
    void start() override;
    void onDestroy() override;

    void GA_FirstLoading();
    void GA_MainMenu();
    void GA_Tutorial();
    void GA_LevelSelection();
    void GA_CharacterSelection();
    void GA_GarageSelection();
    void GA_ModeSelection();
    void GA_GamePlayStart();
    void GA_LevelComplete();
    void GA_LevelFail();
    int GetLevelNumber() const;

private:
    // The shared pattern of the seven first visits: FLAG once, then TEXT and a save.
    void firstVisit(bool GA::*flag, const char* text);
    // A level event with STATUS: the mode text, and BEFORE + the level number + AFTER.
    void levelEvent(analyticssdk::ProgressionStatus status, const char* before, const char* after);
    // "Cat Mode" or "Maid Mode".
    static std::string modeText();
    void installHooks();

    bool registered_ = false;
};

} // namespace GameAnalyticsBrannoch
