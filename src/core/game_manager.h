// core/game_manager: the one object that carries the player's choices from screen to screen.
// Lives in the boot scene, survives every scene load, reached through GameManager::instance.
// Offers scene changes by name, pause by the global time scale, the win bookkeeping of a level,
// the dispatch of a rewarded-video payout to the screen that asked for it, and the named ad
// placement operations (which reach the ad service through the hooks it installs) and analytics
// milestones (which reach the analytics service through the hooks it installs).
//
// Scene names: "MainMenuTutorial", "MainMenu", "Loading", "ModeSelection", "LevelSelection",
// "PlayerCustomization", "Gameplay" (matched without regard to letter case, so "GamePlay" works).
//
// Rewarded payouts reach the screens by registered type and method name, so this layer needs no
// header of the screens above it: "MainMenuHandler" must register WatchVideoToEarnCoinFromMainPanelSuccess
// and WatchVideoToSpinSuccess, "UIManager" OnWatchVideoDoubleCoinsSuccess and OnWatchVideoSuccessful.
// A flag whose screen is not loaded is skipped (and stays set); the payout goes to the next case.
// Depends on core/game_data, core/persistent_data_manager, engine scene and time.
#pragma once

#include "core/ad_placement_hooks.h"
#include "core/game_data.h"
#include "core/monetization_data.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/screen_hook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class GameManager : public hb::Behaviour {
public:
    static inline hb::Ref<GameManager> instance;

    std::shared_ptr<GameData> Gdata; // the shared save record (content-set)
    // The shared ad configuration record (content-set); its switches gate the placements below.
    std::shared_ptr<MonetizationData> MData;

    int32_t LevelSelected = 0; // chosen level number, from 0
    int32_t ModeSelected = 0;  // 0 = Cat Mode, 1 = Maid Mode
    int32_t QualityIndex = 1;  // graphics quality 0..2 (content-set)
    float SenstivityIndex = 0; // copy of GameData.ControllsSensitivity made by the main menu

    // Routing flags read (and cleared) by the loading screen.
    bool ChangeToLevelSelection = false;
    bool ChangeToModeSelection = false;
    bool ChangeToPlayerSelection = false;

    // Which screen asked for the rewarded video that is playing; cleared by its payout only.
    bool watchVideoEarnCoinFromMainMenu = false;
    bool watchVideoForSpinWheel = false;
    bool DoubleCoinsRewardAd = false;

    bool IsTutorial = false;
    bool musicStatus = true;
    bool soundStatus = true;

    // Cat items chosen on the character screen (item numbers; not saved).
    int32_t Glasses = 0;
    int32_t Hat = 0;
    int32_t Collar = 0;
    int32_t CatSkinTexture = 0;

    void awake() override;

    // Loads SCENENAME in place of the current scene at the end of this frame.
    void ChangeScene(std::string sceneName);
    // Time scale 0.0001 when STATUS (not 0, so waits still crawl), 1 otherwise.
    void isGamePaused(bool status);
    bool gamePaused() const { return GamePaused; }
    // Unlocks the next level when the newest unlocked one was won; always saves.
    void WinLevel();
    void SaveData();
    // Routes a rewarded-video payout to the first asking screen that is loaded; always saves.
    void OnWatchVideoReward();
    // The screens that take a payout install these when they wake (the main menu its coin and
    // spin videos, the level HUD its double-coins and extra-time videos) and clear them when
    // they go; a hook with no live screen counts as "that screen is not loaded".
    struct RewardHooks {
        hb::ScreenHook earnCoinsFromMainPanel{"the main menu's coin video"};
        hb::ScreenHook spinWheel{"the main menu's spin video"};
        hb::ScreenHook doubleCoins{"the level's double-coins video"};
        hb::ScreenHook watchedVideo{"the level's rewarded video"};
    };
    static RewardHooks& rewardHooks();
    void RewardedAd();

    // Ad placements: each shows one kind of banner and hides the other, or shows an
    // interstitial, passing the screen's MData switch as "may this placement show an ad".
    void FirstLoadingStart();
    void MainMenuTutorialStart();
    void MainMenuStart();
    void SettingPanelAds();
    void ExitPanelAds();
    void WatchVideoPanelAds();
    void SpinWheelPanelAds();
    void LevelSelectionStart();
    void LoadingStart();
    void CharacterSelectionStart();
    void ModeSelectionStart();
    void GamePlayStart();
    void PauseBigBanner(bool status);
    void LevelCompleteAds();
    void LevelFailAds();
    void PlayBtnAd();
    void LevelBtnAd();
    void PauseBtnAd();
    void LevelCompleteAd();
    void LevelFailAd();
    void HomeBtnAd();
    void ExitBtnAd();

    // The ad service's entry points (ads layer); replaced by a later install.
    static void installAdHooks(AdPlacementHooks hooks);
    // Removes them when OWNER installed them (a stale owner leaves the newer hooks alone).
    static void removeAdHooks(const void* owner);
    static bool hasAdHooks();
    // True while the ad service shows a full-screen ad over the game (false with no service).
    static bool fullScreenAdShowing();

    // Analytics milestones: each fires its hook, which the analytics service (a layer above)
    // installs when it wakes and clears when it goes. With no service running a milestone
    // reports nothing and logs one info line saying so.
    struct AnalyticsHooks {
        hb::ScreenHook FirstLoading{"the first loading screen's analytics"};
        hb::ScreenHook MainMenu{"the main menu's analytics"};
        hb::ScreenHook Tutorial{"the tutorial's analytics"};
        hb::ScreenHook CharacterSelection{"the character selection's analytics"};
        hb::ScreenHook LevelSelection{"the level selection's analytics"};
        hb::ScreenHook ModeSelection{"the mode selection's analytics"};
        hb::ScreenHook GamePlay{"the level start's analytics"};
        hb::ScreenHook LevelComplete{"the level completion's analytics"};
        hb::ScreenHook LevelFail{"the level failure's analytics"};
    };
    static AnalyticsHooks& analyticsHooks();
    void FirstLoadingGA();
    void MainMenuGA();
    void TutorialGA();
    void CharacterSelectionGA();
    void LevelSelectionGA();
    void ModeSelectionGA();
    void GamePlayGA();
    void LevelCompleteGA();
    void LevelFailGA();

private:
    // The switch FIELD of MData (the defaults when the record is missing, with a warning).
    bool adSwitch(bool MonetizationData::*field) const;
    // One banner placement: BANNER true shows the small banner with SW and hides the big one;
    // false shows the big banner with SW and hides the small one. BANNERFIRST orders the calls.
    void bannerPair(std::string_view placement, bool banner, bool MonetizationData::*sw, bool bannerFirst);
    void interstitial(std::string_view placement, bool MonetizationData::*sw);

    bool GamePaused = false;
    bool registered_ = false;
};
