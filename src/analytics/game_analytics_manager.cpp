/*
 * Turns the game manager's milestones into analytics events. The first instance to wake claims the
 * static reference, survives scene loads and installs a callback on each hook; from then on a
 * milestone runs one of the GA_ methods. Those end either in firstVisit, which is guarded by a
 * saved flag, or in levelEvent, which reports every time. The SDK is started in start, after
 * awake, and events reported before that wait in its inbox.
 */
#include "analytics/game_analytics_manager.h"

#include "analytics/sdk/analytics_sdk.h"
#include "core/game_manager.h"
#include "core/persistent_data_manager.h"

#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace GameAnalyticsBrannoch {

using analyticssdk::ProgressionStatus;
using analyticssdk::Sdk;

void GameAnalyticsManager::awake() {
    // A second copy leaves before registered_ is set, so its own start and onDestroy do nothing
    // and the first instance's hooks stay in place.
    if (instance) {
        hb::destroy(&object());
        return;
    }
    instance = this;
    registered_ = true;
    hb::dontDestroyOnLoad(&object());
    installHooks();
}

void GameAnalyticsManager::start() {
    if (registered_) Sdk::get().Initialize();
}

void GameAnalyticsManager::onDestroy() {
    if (!registered_) return;
    GameManager::AnalyticsHooks& h = GameManager::analyticsHooks();
    // The same hooks that installHooks fills; a hook added there has to be added here too, or its
    // callback would keep a pointer to a destroyed manager.
    for (hb::ScreenHook* hook :
         {&h.FirstLoading, &h.MainMenu, &h.Tutorial, &h.CharacterSelection, &h.LevelSelection,
          &h.ModeSelection, &h.GamePlay, &h.LevelComplete, &h.LevelFail})
        hook->clear(this);
}

void GameAnalyticsManager::installHooks() {
    GameManager::AnalyticsHooks& h = GameManager::analyticsHooks();
    h.FirstLoading.install(this, [this] { GA_FirstLoading(); });
    h.MainMenu.install(this, [this] { GA_MainMenu(); });
    h.Tutorial.install(this, [this] { GA_Tutorial(); });
    h.CharacterSelection.install(this, [this] { GA_CharacterSelection(); });
    h.LevelSelection.install(this, [this] { GA_LevelSelection(); });
    h.ModeSelection.install(this, [this] { GA_ModeSelection(); });
    h.GamePlay.install(this, [this] { GA_GamePlayStart(); });
    h.LevelComplete.install(this, [this] { GA_LevelComplete(); });
    h.LevelFail.install(this, [this] { GA_LevelFail(); });
}

// First visits -------------------------------------------------------------------------------------

void GameAnalyticsManager::firstVisit(bool GA::*flag, const char* text) {
    if (!_GA) {
        // Without the record every visit would look like the first: report none.
        hb::logWarning("Analytics: no GA record is set, so the first visit \"{}\" is not reported", text);
        return;
    }
    // The flag is picked by a pointer to member, so one function serves all the screens. It is set
    // before the save so that the saved record contains it. If nothing can save it, it still stops
    // repeats for as long as this record stays in memory.
    if ((*_GA).*flag) return;
    (*_GA).*flag = true;
    Sdk::get().AddProgressionEvent(ProgressionStatus::Start, text);
    if (PersistentDataManager* p = PersistentDataManager::instance.get())
        p->SaveGameAnalyticsData();
    else
        hb::logWarning("Analytics: no PersistentDataManager, so the first visit \"{}\" is not saved", text);
}

void GameAnalyticsManager::GA_FirstLoading() {
    firstVisit(&GA::FirstLoading, "First_Loading");
}
void GameAnalyticsManager::GA_MainMenu() {
    firstVisit(&GA::MainMenu, "Main_Menu");
}
void GameAnalyticsManager::GA_Tutorial() {
    firstVisit(&GA::Tutorial, "Tutorial");
}
void GameAnalyticsManager::GA_LevelSelection() {
    firstVisit(&GA::LevelSelection, "Level_Selection");
}
void GameAnalyticsManager::GA_CharacterSelection() {
    firstVisit(&GA::CharacterSelection, "Character_Selection");
}
void GameAnalyticsManager::GA_GarageSelection() {
    firstVisit(&GA::GarageSelection, "Garage_Selection");
}
void GameAnalyticsManager::GA_ModeSelection() {
    firstVisit(&GA::ModeSelection, "Mode_Selection");
}

// Level events -------------------------------------------------------------------------------------

int GameAnalyticsManager::GetLevelNumber() const {
    const GameManager* g = GameManager::instance.get();
    // Without a game manager the level counts as 0, which is reported as 1 when
    // isLevelStartingFrom0 is set.
    const int level = g ? g->LevelSelected : 0;
    return isLevelStartingFrom0 ? level + 1 : level;
}

std::string GameAnalyticsManager::modeText() {
    // Any mode other than 0 reads as "Maid Mode"; a missing game manager gives "Cat Mode".
    const GameManager* g = GameManager::instance.get();
    return g && g->ModeSelected != 0 ? "Maid Mode" : "Cat Mode";
}

void GameAnalyticsManager::levelEvent(ProgressionStatus status, const char* before, const char* after) {
    // Holds the number only while the event is built. With a selected level of 2 and
    // isLevelStartingFrom0 set, it becomes 3, and a completion is sent as "Level3Completed".
    LevelSelected = GetLevelNumber();
    Sdk::get().AddProgressionEvent(status, modeText(), before + std::to_string(LevelSelected) + after);
    LevelSelected = 0;
}

void GameAnalyticsManager::GA_GamePlayStart() {
    levelEvent(ProgressionStatus::Start, "GameplayStartWithLevel", "");
}
void GameAnalyticsManager::GA_LevelComplete() {
    levelEvent(ProgressionStatus::Complete, "Level", "Completed");
}
void GameAnalyticsManager::GA_LevelFail() {
    levelEvent(ProgressionStatus::Fail, "Level", "Failed");
}

using M = GameAnalyticsManager;
// The quoted names are how data refers to these members, _GA and isLevelStartingFrom0 among them,
// so they have to stay in step with the content.
HB_TYPE(GameAnalyticsManager) {
    t.field("_GA", &M::_GA);
    t.field("LevelSelected", &M::LevelSelected);
    t.field("isLevelStartingFrom0", &M::isLevelStartingFrom0);
    t.method("GA_FirstLoading", &M::GA_FirstLoading);
    t.method("GA_MainMenu", &M::GA_MainMenu);
    t.method("GA_Tutorial", &M::GA_Tutorial);
    t.method("GA_LevelSelection", &M::GA_LevelSelection);
    t.method("GA_CharacterSelection", &M::GA_CharacterSelection);
    t.method("GA_GarageSelection", &M::GA_GarageSelection);
    t.method("GA_ModeSelection", &M::GA_ModeSelection);
    t.method("GA_GamePlayStart", &M::GA_GamePlayStart);
    t.method("GA_LevelComplete", &M::GA_LevelComplete);
    t.method("GA_LevelFail", &M::GA_LevelFail);
}

} // namespace GameAnalyticsBrannoch
