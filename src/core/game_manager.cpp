/*
 * Keeps the one game manager alive across scenes and routes game events to saving, ads, rewards
 * and analytics. The first manager to wake becomes the shared instance, and later ones destroy
 * themselves. Ads, reward payouts and analytics are reached through hook tables held in function
 * statics, which other layers fill in; without a hook the call only logs. Ad placements take their
 * on/off value from MData, or from default switches when it is absent. Winning a level and
 * receiving a reward both end in SaveData, which hands over to PersistentDataManager.
 */
#include "core/game_manager.h"

#include <cstdint>

#include "core/persistent_data_manager.h"

#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <string_view>

namespace {

// A function static is built on first use, so hooks can be installed before any GameManager exists
// and outlast each one.
AdPlacementHooks& adHooks() {
    static AdPlacementHooks h;
    return h;
}

// True when the ad service is running; otherwise says which placement found none.
bool adServiceFor(std::string_view placement) {
    if (adHooks().owner) return true;
    hb::logInfo("Ads: no ad service is running, so {} shows nothing", placement);
    return false;
}

} // namespace

void GameManager::awake() {
    // A manager that finds another one registered removes its whole object and returns before
    // touching instance, so the selections and flags in the surviving manager carry over to the
    // new scene.
    if (instance) {
        hb::destroy(&object());
        return;
    }
    instance = this;
    // Set only on the manager that became the instance; a duplicate has returned before this
    // point.
    registered_ = true;
    hb::dontDestroyOnLoad(&object());
}

void GameManager::ChangeScene(std::string sceneName) {
    hb::engine().loadScene(sceneName);
}

// Pausing slows time to a ten-thousandth rather than stopping it: 10 real seconds advance scaled
// time by 0.001 seconds. Resuming always sets the scale to 1, whatever it was before the pause.
void GameManager::isGamePaused(bool status) {
    hb::Time::setTimeScale(status ? 0.0001f : 1.0f);
    GamePaused = status;
}

// Only a win on the highest playable level opens the next one. With the counter at 3, winning
// level 3 makes it 4, and replaying level 2 afterwards leaves it at 4. Every mode other than 0
// counts in M1LevelCompleted. The save is requested even when nothing changed.
void GameManager::WinLevel() {
    if (Gdata) {
        int32_t& completed = ModeSelected == 0 ? Gdata->M0LevelCompleted : Gdata->M1LevelCompleted;
        // A damaged save may hold the largest counter; it stays there rather than overflow.
        if (LevelSelected == completed && completed < INT32_MAX) ++completed;
    }
    SaveData();
}

void GameManager::SaveData() {
    if (PersistentDataManager* p = PersistentDataManager::instance.get())
        p->SaveGameData();
    else
        hb::logWarning("GameManager: no PersistentDataManager, the game data was not saved");
}

// Pays one reward per call. The first case whose flag is set and whose screen has installed its
// hook takes it, and the rest are not looked at.
void GameManager::OnWatchVideoReward() {
    RewardHooks& h = rewardHooks();
    struct Case {
        bool GameManager::*flag; // null: the last case, taken when no earlier one was
        const hb::ScreenHook& payout;
    };
    // Order is priority. With the spin wheel and double coins flags both set, only the wheel pays
    // now, and the other flag stays set for the next reward. The last entry has no flag, so it
    // catches whatever the earlier ones did not take.
    const Case cases[] = {
        {&GameManager::watchVideoEarnCoinFromMainMenu, h.earnCoinsFromMainPanel},
        {&GameManager::watchVideoForSpinWheel, h.spinWheel},
        {&GameManager::DoubleCoinsRewardAd, h.doubleCoins},
        {nullptr, h.watchedVideo},
    };
    bool paid = false;
    for (const Case& c : cases) {
        if (c.flag && !(this->*c.flag)) continue;
        if (c.payout.installed()) {
            c.payout.fire();
            // Cleared after the payout, so the hook still sees its flag set while it runs. A case
            // skipped for lack of a screen does not get here and keeps its flag.
            if (c.flag) this->*c.flag = false;
            paid = true;
            break;
        }
        hb::logWarning("Rewarded video: no screen is loaded for {}, so it was skipped", c.payout.what());
    }
    if (!paid) hb::logWarning("Rewarded video: no loaded screen took the reward");
    // Runs after the payout, so what the hook added to the game data is part of the save; it also
    // runs when nobody took the reward.
    SaveData();
}

// Shared by all managers, so a screen can install its payout without holding a manager.
GameManager::RewardHooks& GameManager::rewardHooks() {
    static RewardHooks hooks;
    return hooks;
}

void GameManager::RewardedAd() {
    // The ad service shows the video and reports the payout to OnWatchVideoReward.
    if (adServiceFor("RewardedAd")) adHooks().ShowRewardedVideoMediation();
}

// Replaces the whole table. An installer that sets owner must also fill every show and hide
// function, because the placements test only the owner and calling an empty std::function throws.
// FullScreenShowing alone may stay empty.
void GameManager::installAdHooks(AdPlacementHooks hooks) {
    adHooks() = std::move(hooks);
}

void GameManager::removeAdHooks(const void* owner) {
    // The owner test keeps a service that shuts down late from wiping the hooks of one installed
    // after it. The reset also clears owner, which returns the placements to logging.
    if (owner && adHooks().owner == owner) adHooks() = {};
}

bool GameManager::fullScreenAdShowing() {
    const AdPlacementHooks& h = adHooks();
    // Evaluated left to right, so the function is called only when it exists; with no service the
    // answer is false.
    return h.owner && h.FullScreenShowing && h.FullScreenShowing();
}

bool GameManager::hasAdHooks() {
    return adHooks().owner != nullptr;
}

// The field is passed as a pointer to member, so one function serves every switch. The defaults
// are a MonetizationData as constructed, built once.
bool GameManager::adSwitch(bool MonetizationData::*field) const {
    if (MData) return (*MData).*field;
    // Without the shared record the placements behave as a fresh configuration says.
    static const MonetizationData defaults;
    hb::logWarning("GameManager: no MData, so the default ad switches apply");
    return defaults.*field;
}

// Shows one banner kind and hides the other. With banner true the small one is shown and the big
// one hidden; with false it is the reverse. The switch is read only for the kind being shown, and
// its value is passed on even when false, so the service decides what that means.
void GameManager::bannerPair(std::string_view placement, bool banner, bool MonetizationData::*sw,
                             bool bannerFirst) {
    if (!adServiceFor(placement)) return;
    AdPlacementHooks& h = adHooks();
    // A null switch means "hide"; otherwise show with the switch's value.
    auto small = [&] { banner ? h.ShowBanner(adSwitch(sw)) : h.HideBanner(); };
    // The lambdas do nothing until called below, so bannerFirst alone sets the order.
    // GamePlayStart gives ShowBanner then HideBigBanner; LoadingStart gives ShowBigBanner then
    // HideBanner.
    auto big = [&] { banner ? h.HideBigBanner() : h.ShowBigBanner(adSwitch(sw)); };
    if (bannerFirst) {
        small();
        big();
    } else {
        big();
        small();
    }
}

// Like the banners, the call is made even with the switch off; the value goes along as the
// argument.
void GameManager::interstitial(std::string_view placement, bool MonetizationData::*sw) {
    if (adServiceFor(placement)) adHooks().ShowInterstitial(adSwitch(sw));
}

// Banner placements: which kind is shown (the other is hidden), with which switch, and which
// call comes first, as each screen has always done it.
void GameManager::FirstLoadingStart() {
    bannerPair("FirstLoadingStart", false, &MonetizationData::FirstSceneBB, true);
}
// Hides both kinds, which bannerPair cannot express because it always shows one, so the service
// check is made here.
void GameManager::MainMenuTutorialStart() {
    if (!adServiceFor("MainMenuTutorialStart")) return;
    adHooks().HideBanner();
    adHooks().HideBigBanner();
}
void GameManager::MainMenuStart() {
    bannerPair("MainMenuStart", true, &MonetizationData::MainSceneB, true);
}
void GameManager::SettingPanelAds() {
    bannerPair("SettingPanelAds", false, &MonetizationData::SettingPanelBB, true);
}
void GameManager::ExitPanelAds() {
    bannerPair("ExitPanelAds", false, &MonetizationData::ExitPanelBB, true);
}
// This panel and the spin wheel use the main menu's switch, so changing MainSceneB affects all
// three places.
void GameManager::WatchVideoPanelAds() {
    bannerPair("WatchVideoPanelAds", true, &MonetizationData::MainSceneB, true);
}
void GameManager::SpinWheelPanelAds() {
    bannerPair("SpinWheelPanelAds", true, &MonetizationData::MainSceneB, true);
}
// Passes false for the order, so the big banner is hidden before the small one is shown.
void GameManager::LevelSelectionStart() {
    bannerPair("LevelSelectionStart", true, &MonetizationData::LevelSelectionSceneB, false);
}
void GameManager::LoadingStart() {
    bannerPair("LoadingStart", false, &MonetizationData::LoadingSceneBB, false);
}
void GameManager::CharacterSelectionStart() {
    bannerPair("CharacterSelectionStart", true, &MonetizationData::OtherSceneB, true);
}
void GameManager::ModeSelectionStart() {
    bannerPair("ModeSelectionStart", true, &MonetizationData::OtherSceneB, true);
}
void GameManager::GamePlayStart() {
    bannerPair("GamePlayStart", true, &MonetizationData::GamePlaySceneB, true);
}
// True shows the big banner of the pause panel. False runs the gameplay placement again, which
// hides the big banner and brings the small one back.
void GameManager::PauseBigBanner(bool status) {
    if (status)
        bannerPair("PauseBigBanner", false, &MonetizationData::PausePanelBB, true);
    else
        GamePlayStart();
}
void GameManager::LevelCompleteAds() {
    bannerPair("LevelCompleteAds", false, &MonetizationData::CompletePanelBB, true);
}
void GameManager::LevelFailAds() {
    bannerPair("LevelFailAds", false, &MonetizationData::FailPanelBB, true);
}

void GameManager::PlayBtnAd() {
    interstitial("PlayBtnAd", &MonetizationData::PlayBtnInt);
}
void GameManager::LevelBtnAd() {
    interstitial("LevelBtnAd", &MonetizationData::LevelBtnInt);
}
void GameManager::PauseBtnAd() {
    interstitial("PauseBtnAd", &MonetizationData::PauseBtnInt);
}
// Asks for the interstitial; LevelCompleteAds, with the final s, handles the banners. The level
// fail pair is named the same way.
void GameManager::LevelCompleteAd() {
    interstitial("LevelCompleteAd", &MonetizationData::LevelCompleteInt);
}
void GameManager::LevelFailAd() {
    interstitial("LevelFailAd", &MonetizationData::LevelFailInt);
}
void GameManager::HomeBtnAd() {
    interstitial("HomeBtnAd", &MonetizationData::HomeBtnInt);
}
void GameManager::ExitBtnAd() {
    interstitial("ExitBtnAd", &MonetizationData::ExitBtnInt);
}

// Analytics milestones -----------------------------------------------------------------------------

namespace {
// The name is used only for the log line when no hook is installed.
void milestone(const hb::ScreenHook& hook, std::string_view name) {
    if (hook.installed())
        hook.fire();
    else
        hb::logInfo("Analytics: no analytics service is running, so {} reports nothing", name);
}
} // namespace

// Returned by reference so that the analytics side can install its hooks in the same table the
// milestones read.
GameManager::AnalyticsHooks& GameManager::analyticsHooks() {
    static AnalyticsHooks hooks;
    return hooks;
}

// Each call fires the hook again; whether a milestone was already reported is not checked here or
// in the other milestone methods.
void GameManager::FirstLoadingGA() {
    milestone(analyticsHooks().FirstLoading, "FirstLoadingGA");
}
void GameManager::MainMenuGA() {
    milestone(analyticsHooks().MainMenu, "MainMenuGA");
}
void GameManager::TutorialGA() {
    milestone(analyticsHooks().Tutorial, "TutorialGA");
}
void GameManager::CharacterSelectionGA() {
    milestone(analyticsHooks().CharacterSelection, "CharacterSelectionGA");
}
void GameManager::LevelSelectionGA() {
    milestone(analyticsHooks().LevelSelection, "LevelSelectionGA");
}
void GameManager::ModeSelectionGA() {
    milestone(analyticsHooks().ModeSelection, "ModeSelectionGA");
}
// This one and the two level results have no matching flag in the GA record, unlike the milestones
// above.
void GameManager::GamePlayGA() {
    milestone(analyticsHooks().GamePlay, "GamePlayGA");
}
void GameManager::LevelCompleteGA() {
    milestone(analyticsHooks().LevelComplete, "LevelCompleteGA");
}
void GameManager::LevelFailGA() {
    milestone(analyticsHooks().LevelFail, "LevelFailGA");
}

// Methods and fields are bound by these exact strings, so renaming a member in C++ leaves the
// registered name as it was until its string changes too. "SenstivityIndex" has to keep its
// spelling for the same reason. GamePaused, which isGamePaused sets, is not registered.
HB_TYPE(GameManager) {
    t.field("Gdata", &GameManager::Gdata);
    t.field("MData", &GameManager::MData);
    t.field("LevelSelected", &GameManager::LevelSelected);
    t.field("ModeSelected", &GameManager::ModeSelected);
    t.field("QualityIndex", &GameManager::QualityIndex);
    t.field("SenstivityIndex", &GameManager::SenstivityIndex);
    t.field("ChangeToLevelSelection", &GameManager::ChangeToLevelSelection);
    t.field("ChangeToModeSelection", &GameManager::ChangeToModeSelection);
    t.field("ChangeToPlayerSelection", &GameManager::ChangeToPlayerSelection);
    t.field("watchVideoEarnCoinFromMainMenu", &GameManager::watchVideoEarnCoinFromMainMenu);
    t.field("watchVideoForSpinWheel", &GameManager::watchVideoForSpinWheel);
    t.field("DoubleCoinsRewardAd", &GameManager::DoubleCoinsRewardAd);
    t.field("IsTutorial", &GameManager::IsTutorial);
    t.field("musicStatus", &GameManager::musicStatus);
    t.field("soundStatus", &GameManager::soundStatus);
    t.field("Glasses", &GameManager::Glasses);
    t.field("Hat", &GameManager::Hat);
    t.field("Collar", &GameManager::Collar);
    t.field("CatSkinTexture", &GameManager::CatSkinTexture);
    t.method("ChangeScene", &GameManager::ChangeScene);
    t.method("isGamePaused", &GameManager::isGamePaused);
    t.method("WinLevel", &GameManager::WinLevel);
    t.method("SaveData", &GameManager::SaveData);
    t.method("OnWatchVideoReward", &GameManager::OnWatchVideoReward);
    t.method("RewardedAd", &GameManager::RewardedAd);
    t.method("FirstLoadingStart", &GameManager::FirstLoadingStart);
    t.method("MainMenuTutorialStart", &GameManager::MainMenuTutorialStart);
    t.method("MainMenuStart", &GameManager::MainMenuStart);
    t.method("SettingPanelAds", &GameManager::SettingPanelAds);
    t.method("ExitPanelAds", &GameManager::ExitPanelAds);
    t.method("WatchVideoPanelAds", &GameManager::WatchVideoPanelAds);
    t.method("SpinWheelPanelAds", &GameManager::SpinWheelPanelAds);
    t.method("LevelSelectionStart", &GameManager::LevelSelectionStart);
    t.method("LoadingStart", &GameManager::LoadingStart);
    t.method("CharacterSelectionStart", &GameManager::CharacterSelectionStart);
    t.method("ModeSelectionStart", &GameManager::ModeSelectionStart);
    t.method("GamePlayStart", &GameManager::GamePlayStart);
    t.method("PauseBigBanner", &GameManager::PauseBigBanner);
    t.method("LevelCompleteAds", &GameManager::LevelCompleteAds);
    t.method("LevelFailAds", &GameManager::LevelFailAds);
    t.method("PlayBtnAd", &GameManager::PlayBtnAd);
    t.method("LevelBtnAd", &GameManager::LevelBtnAd);
    t.method("PauseBtnAd", &GameManager::PauseBtnAd);
    t.method("LevelCompleteAd", &GameManager::LevelCompleteAd);
    t.method("LevelFailAd", &GameManager::LevelFailAd);
    t.method("HomeBtnAd", &GameManager::HomeBtnAd);
    t.method("ExitBtnAd", &GameManager::ExitBtnAd);
    t.method("FirstLoadingGA", &GameManager::FirstLoadingGA);
    t.method("MainMenuGA", &GameManager::MainMenuGA);
    t.method("TutorialGA", &GameManager::TutorialGA);
    t.method("CharacterSelectionGA", &GameManager::CharacterSelectionGA);
    t.method("LevelSelectionGA", &GameManager::LevelSelectionGA);
    t.method("ModeSelectionGA", &GameManager::ModeSelectionGA);
    t.method("GamePlayGA", &GameManager::GamePlayGA);
    t.method("LevelCompleteGA", &GameManager::LevelCompleteGA);
    t.method("LevelFailGA", &GameManager::LevelFailGA);
}
