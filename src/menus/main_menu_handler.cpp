/*
 * Drives the main menu: it restores the settings, shows the balances, swaps panels and leaves for
 * play or the tutorial. Waking up installs the reward hooks; start then brings stored values into
 * range before handing them to the game manager, the sound manager and the widgets. After that the
 * buttons do the work, each updating the state, what is shown and, for quality and the two
 * switches, the store. Coins, gems and sensitivity live in the shared save record, which is
 * changed in memory here. Most collaborators are looked up at each use and may be absent, in which
 * case that part is skipped.
 */
#include "menus/main_menu_handler.h"

#include "audio/audio_clips_source.h"
#include "audio/sound_manager.h"
#include "core/game_manager.h"
#include "menus/menu_settings.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/registry.h"
#include "engine/storage/kv_store.h"

#include <string>

namespace {

constexpr const char* kWho = "MainMenu";

} // namespace

void MainMenuHandler::awake() {
    // Instance is taken only while it refers to nothing, so a second menu does not replace a live
    // first one.
    if (!Instance.get()) Instance = hb::Ref<MainMenuHandler>(this);
    menus::registerSwitchPictures();
    // The game manager below pays a finished rewarded video of this menu through these.
    GameManager::RewardHooks& h = GameManager::rewardHooks();
    // The hooks capture a bare this pointer, so they must not outlive the menu; onDestroy clears
    // them with the same owner that is passed here.
    h.earnCoinsFromMainPanel.install(this, [this] { WatchVideoToEarnCoinFromMainPanelSuccess(); });
    h.spinWheel.install(this, [this] { WatchVideoToSpinSuccess(); });
    hookUpRewards();
}

void MainMenuHandler::onDestroy() {
    GameManager::RewardHooks& h = GameManager::rewardHooks();
    h.earnCoinsFromMainPanel.clear(this);
    h.spinWheel.clear(this);
}

void MainMenuHandler::start() {
    if (hb::RectTransform* c = Content.get()) c->anchoredPosition = {0, 0};
    // Has to run before the rest of start: it puts the checked quality into the game manager and
    // the clamped sensitivity into the save record, and both are read further down. It also sets
    // the music switch before the background music is requested.
    applyStoredSettings();
    if (AudioClipsSource* clips = AudioClipsSource::Instance.get()) {
        if (SoundManager* s = SoundManager::instance()) s->PlayBackgroundMusic(clips->MainMenuClip);
    } else {
        hb::logWarning("MainMenu: no AudioClipsSource; the menu music does not start");
    }
    GameManager* gm = menus::gameManager(kWho, "the settings are not applied");
    if (gm) {
        // A quality the player chose comes back pinned; until then the renderer picks one for
        // the machine and the settings show what it picked. A quality already pinned in this run
        // (--quality, or a choice on an earlier visit) stays as it is.
        if (!hb::Application::qualityPinned() && hb::prefs().hasKey(menus::kQualityKey)) {
            // Going through the button handler pins the level and moves the marker in one step,
            // just as a click would.
            QualityButtonClick(gm->QualityIndex);
        } else {
            // Here the value flows the other way, from the application to the game manager.
            // Nothing is pinned or stored, so the automatic choice is not turned into a choice of
            // the player's.
            gm->QualityIndex = hb::Application::qualityLevel();
            showQuality(gm->QualityIndex);
        }
        gm->isGamePaused(false);
        if (Gdata) gm->SenstivityIndex = Gdata->ControllsSensitivity;
    }
    // Kept outside the game manager block so that the slider shows the saved sensitivity even
    // without a manager.
    if (hb::Slider* s = ControllsSensitivity.get(); s && Gdata) s->setValue(Gdata->ControllsSensitivity);
    UpdateCoins_Gems();
    if (gm) {
        gm->MainMenuGA();
        gm->MainMenuStart();
    }
}

// A player's settings come back as they left them; values no menu could have written (a hand-
// edited store, an older build) are brought into range so the screens never show them.
void MainMenuHandler::applyStoredSettings() {
    GameManager* gm = GameManager::instance.get();
    std::vector<std::string> problems;
    menus::MenuSettings defaults;
    // The game manager's present quality is handed to the loader as the default, in place of the
    // one built into MenuSettings.
    if (gm) defaults.quality = gm->QualityIndex;
    const menus::MenuSettings stored = menus::loadMenuSettings(defaults, problems);
    if (gm) gm->QualityIndex = stored.quality;
    if (Gdata) {
        // The slider's own limits set the valid range, so a slider with other limits needs no
        // change here. Without a slider the range is 0 to 1.
        const hb::Slider* s = ControllsSensitivity.get();
        const float lo = s ? s->minValue : 0.0f;
        const float hi = s ? s->maxValue : 1.0f;
        // The result replaces the value in the shared record, so start and later readers see the
        // clamped number.
        Gdata->ControllsSensitivity =
            menus::clampSensitivity(Gdata->ControllsSensitivity, lo, hi, kDefaultSensitivity, problems);
    }
    if (!problems.empty()) {
        // Joins the problems into one warning: "a" and "b" are logged as "a; b", with no separator
        // before the first.
        std::string all;
        for (const std::string& p : problems)
            all += (all.empty() ? "" : "; ") + p;
        hb::logWarning("MainMenu: stored settings out of range ({}); the nearest valid values are used", all);
    }
    // The fields are set first, and the sound manager and the pictures are then both fed from
    // them, so all three agree.
    musicStatus = stored.music;
    effectStatus = stored.effects;
    if (SoundManager* s = SoundManager::instance()) {
        s->MusicEnabled(musicStatus);
        s->EffectsEnabled(effectStatus);
    }
    // The SoundButton sprites belong to the music switch and the EffectButton sprites to the
    // effects switch.
    showSwitch(MusicButton, MusicStateText, musicStatus, SoundButtonEnable, SoundButtonDisable);
    showSwitch(EffectsButton, EffectsStateText, effectStatus, EffectButtonEnable, EffectButtonDisable);
}

void MainMenuHandler::OnPlayButtonClick() {
    GameManager* gm = menus::gameManager(kWho, "Play goes nowhere");
    if (!gm) return;
    // The flag is set before the scene change is requested. Play goes by way of the loading scene,
    // while the tutorial below is opened directly.
    gm->ChangeToModeSelection = true;
    gm->ChangeScene("Loading");
}

void MainMenuHandler::OnTutorialButtonClick() {
    GameManager* gm = menus::gameManager(kWho, "the tutorial does not open");
    if (!gm) return;
    gm->IsTutorial = true;
    gm->ChangeScene("MainMenuTutorial");
}

// Serves both the quality buttons and the restore in start. The parameter has the same name as the
// game manager's field, so the field is reached through gm. With three levels, 0 to 2 are
// accepted; 3 or -1 logs a warning and returns before anything is changed.
void MainMenuHandler::QualityButtonClick(int QualityIndex) {
    if (QualityIndex < 0 || QualityIndex >= menus::kQualityLevels) {
        hb::logWarning("MainMenu: there is no graphics quality {} (0..{}); the quality stays", QualityIndex,
                       menus::kQualityLevels - 1);
        return;
    }
    // The manager is optional here: without one the level is still pinned, stored and shown.
    if (GameManager* gm = GameManager::instance.get()) gm->QualityIndex = QualityIndex;
    hb::Application::pinQualityLevel(QualityIndex);
    // A missing key reads as -1, which no accepted level equals, so a first choice is written.
    // Restoring a level that the store already holds causes no write.
    if (hb::prefs().getInt(menus::kQualityKey, -1) != QualityIndex) menus::storeQuality(QualityIndex);
    showQuality(QualityIndex);
}

// Clears every marker before showing one, so at most one stays lit. A level beyond the marker list
// leaves them all hidden.
void MainMenuHandler::showQuality(int level) {
    for (const auto& marker : QualityButtons)
        menus::setShown(marker, false);
    if (level >= 0 && size_t(level) < QualityButtons.size())
        menus::setShown(QualityButtons[size_t(level)], true);
}

// Copies the slider to the game manager and to the save record, which start reads back. The record
// is changed in memory only; nothing is saved here.
void MainMenuHandler::GetValueOfSenstivitySlider() {
    const hb::Slider* s = ControllsSensitivity.get();
    if (!s) return;
    const float v = s->value();
    if (GameManager* gm = GameManager::instance.get()) gm->SenstivityIndex = v;
    if (Gdata) Gdata->ControllsSensitivity = v;
}

// The image and the caption are handled separately, so a switch may have either one alone.
void MainMenuHandler::showSwitch(const hb::Ref<hb::Image>& button, const hb::Ref<hb::Text>& caption, bool on,
                                 const hb::Sprite& enabled, const hb::Sprite& disabled) {
    if (hb::Image* img = button.get()) img->overrideSprite = on ? enabled : disabled;
    if (hb::Text* t = caption.get()) t->text = on ? "On" : "Off";
}

void MainMenuHandler::EffectsEnableBtn() {
    effectStatus = !effectStatus;
    if (EffectButtonEnable.empty() && EffectButtonDisable.empty()) return;
    // From here the new state reaches the picture, the sound manager and the store in turn. It is
    // stored even without a sound manager, so applyStoredSettings finds it at the next start. The
    // music switch follows the same order.
    showSwitch(EffectsButton, EffectsStateText, effectStatus, EffectButtonEnable, EffectButtonDisable);
    if (SoundManager* s = SoundManager::instance()) s->EffectsEnabled(effectStatus);
    menus::storeEffects(effectStatus);
}

void MainMenuHandler::MusicEnableBtn() {
    musicStatus = !musicStatus;
    if (SoundButtonEnable.empty() && SoundButtonDisable.empty()) return;
    showSwitch(MusicButton, MusicStateText, musicStatus, SoundButtonEnable, SoundButtonDisable);
    if (SoundManager* s = SoundManager::instance()) s->MusicEnabled(musicStatus);
    menus::storeMusic(musicStatus);
}

void MainMenuHandler::PrivacyPolicyButtonClick() {
    if (PrivacyPolicyLink.empty()) {
        hb::logWarning("MainMenu: no privacy policy address is set; nothing opens");
        return;
    }
    hb::Application::openURL(PrivacyPolicyLink);
}

void MainMenuHandler::GameLink() {
    if (GameStoreLink.empty()) {
        hb::logWarning("MainMenu: no store address is set for the other game; nothing opens");
        return;
    }
    hb::Application::openURL(GameStoreLink);
}

void MainMenuHandler::GenericButtonClick() {
    menus::playButtonClick();
}

// Panels -------------------------------------------------------------------------------------------

void MainMenuHandler::swapPanel(const menus::ObjectRef& hide, const menus::ObjectRef& show) {
    // Hiding comes first, so the two panels are not both switched on in between.
    menus::setShown(hide, false);
    menus::setShown(show, true);
}

void MainMenuHandler::OpenSettingsPanel() {
    swapPanel(MainPannel, SettingPanel);
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    // The cast turns a negative index into a very large number, so this single comparison rejects
    // both ends: -1 fails just as 3 does with three markers.
    if (size_t(gm->QualityIndex) < QualityButtons.size())
        if (hb::SceneObject* marker = QualityButtons[size_t(gm->QualityIndex)].get())
            marker->transform.localScale = {1, 1, 1};
    gm->SettingPanelAds();
}

// Returning to the main panel repeats the MainMenuStart call that ends start. The exit, spin wheel
// and free-coins panels do the same when they close, so a new panel with its own ads call should
// follow the pattern.
void MainMenuHandler::CloseSettingPanel() {
    swapPanel(SettingPanel, MainPannel);
    if (GameManager* gm = GameManager::instance.get()) gm->MainMenuStart();
}

// The information panel makes no game manager call on opening, and so none on closing either.
void MainMenuHandler::OpenInfoPanel() {
    swapPanel(MainPannel, InfoPannel);
}

void MainMenuHandler::CloseInfoPanel() {
    swapPanel(InfoPannel, MainPannel);
}

void MainMenuHandler::OpenExitPanel() {
    swapPanel(MainPannel, ExitPanel);
    if (GameManager* gm = GameManager::instance.get()) {
        gm->ExitPanelAds();
        gm->ExitBtnAd();
    }
}

void MainMenuHandler::NoBtn() {
    swapPanel(ExitPanel, MainPannel);
    if (GameManager* gm = GameManager::instance.get()) gm->MainMenuStart();
}

void MainMenuHandler::yesBtn() {
    hb::Application::quit();
}

void MainMenuHandler::OpenSpinWheelPanel() {
    swapPanel(MainPannel, SpinWheelPanel);
    if (GameManager* gm = GameManager::instance.get()) gm->SpinWheelPanelAds();
}

void MainMenuHandler::CloseSpinWheelPanel() {
    swapPanel(SpinWheelPanel, MainPannel);
    if (GameManager* gm = GameManager::instance.get()) gm->MainMenuStart();
}

void MainMenuHandler::OpenWatchVideoPanel() {
    swapPanel(MainPannel, WatchVideoPanel);
    if (GameManager* gm = GameManager::instance.get()) gm->WatchVideoPanelAds();
}

void MainMenuHandler::CloseWatchVideoPanel() {
    swapPanel(WatchVideoPanel, MainPannel);
    if (GameManager* gm = GameManager::instance.get()) gm->MainMenuStart();
}

// This panel is laid over the main panel instead of replacing it: MainPannel is not hidden, so
// closing only has to hide this one. The first child has an active flag of its own and is switched
// on as well, in case it was turned off separately.
void MainMenuHandler::OpenDailyRewardPanel() {
    menus::setShown(DailyRewardPanel, true);
    if (hb::SceneObject* p = DailyRewardPanel.get(); p && p->childCount() > 0) p->child(0)->setActive(true);
}

void MainMenuHandler::CloseDailyRewardPanel() {
    menus::setShown(DailyRewardPanel, false);
}

// Balances -----------------------------------------------------------------------------------------

void MainMenuHandler::UpdateCoins_Gems() {
    // Without a save record the texts keep what they already show.
    if (!Gdata) return;
    menus::showNumber(CoinsText, Gdata->Coins);
    menus::showNumber(GemsText, Gdata->Gems);
}

// Adds to the balances and refreshes the texts at once: 200 coins plus a 500-coin video shows 700.
// Either amount may be 0. Nothing is saved here, so a caller that needs the payout stored
// immediately must do that itself.
void MainMenuHandler::AddCoins_Gems(int coins, int gems) {
    if (!Gdata) return;
    Gdata->Coins += coins;
    Gdata->Gems += gems;
    UpdateCoins_Gems();
}

// The strings are the keys used in the scene content and repeat the member names letter for
// letter, unusual spellings such as "MainPannel" and "ControllsSensitivity" included. Correcting a
// spelling on one side only would break the match.
HB_TYPE(MainMenuHandler) {
    using M = MainMenuHandler;
    t.field("Gdata", &M::Gdata);
    t.field("Content", &M::Content);
    t.field("ControllsSensitivity", &M::ControllsSensitivity);
    t.field("CoinsText", &M::CoinsText);
    t.field("GemsText", &M::GemsText);
    t.field("MainPannel", &M::MainPannel);
    t.field("InfoPannel", &M::InfoPannel);
    t.field("SettingPanel", &M::SettingPanel);
    t.field("ExitPanel", &M::ExitPanel);
    t.field("DailyRewardPanel", &M::DailyRewardPanel);
    t.field("SpinWheelPanel", &M::SpinWheelPanel);
    t.field("SpinWheelCongratulationGoldPanel", &M::SpinWheelCongratulationGoldPanel);
    t.field("SpinWheelCongratulationGemPanel", &M::SpinWheelCongratulationGemPanel);
    t.field("WatchVideoPanel", &M::WatchVideoPanel);
    t.field("WatchVideoCongratulationPanel", &M::WatchVideoCongratulationPanel);
    t.field("SpinButton", &M::SpinButton);
    t.field("WatchToSpinButton", &M::WatchToSpinButton);
    t.field("Calendar", &M::Calendar);
    t.field("EffectsButton", &M::EffectsButton);
    t.field("MusicButton", &M::MusicButton);
    t.field("EffectsStateText", &M::EffectsStateText);
    t.field("MusicStateText", &M::MusicStateText);
    // Values given for these two switches in the content last only until start, where
    // applyStoredSettings overwrites them with the loaded settings.
    t.field("musicStatus", &M::musicStatus);
    t.field("effectStatus", &M::effectStatus);
    t.field("EffectButtonEnable", &M::EffectButtonEnable);
    t.field("EffectButtonDisable", &M::EffectButtonDisable);
    t.field("SoundButtonEnable", &M::SoundButtonEnable);
    t.field("SoundButtonDisable", &M::SoundButtonDisable);
    t.field("PrivacyPolicyLink", &M::PrivacyPolicyLink);
    t.field("GameStoreLink", &M::GameStoreLink);
    t.field("QualityButtons", &M::QualityButtons);
    t.method("OnPlayButtonClick", &M::OnPlayButtonClick);
    t.method("OnTutorialButtonClick", &M::OnTutorialButtonClick);
    t.method("QualityButtonClick", &M::QualityButtonClick);
    t.method("GetValueOfSenstivitySlider", &M::GetValueOfSenstivitySlider);
    t.method("EffectsEnableBtn", &M::EffectsEnableBtn);
    t.method("MusicEnableBtn", &M::MusicEnableBtn);
    t.method("PrivacyPolicyButtonClick", &M::PrivacyPolicyButtonClick);
    t.method("GameLink", &M::GameLink);
    t.method("GenericButtonClick", &M::GenericButtonClick);
    t.method("OpenSettingsPanel", &M::OpenSettingsPanel);
    t.method("CloseSettingPanel", &M::CloseSettingPanel);
    t.method("OpenInfoPanel", &M::OpenInfoPanel);
    t.method("CloseInfoPanel", &M::CloseInfoPanel);
    t.method("OpenExitPanel", &M::OpenExitPanel);
    t.method("NoBtn", &M::NoBtn);
    t.method("yesBtn", &M::yesBtn);
    t.method("OpenSpinWheelPanel", &M::OpenSpinWheelPanel);
    t.method("CloseSpinWheelPanel", &M::CloseSpinWheelPanel);
    t.method("OpenWatchVideoPanel", &M::OpenWatchVideoPanel);
    t.method("CloseWatchVideoPanel", &M::CloseWatchVideoPanel);
    t.method("OpenDailyRewardPanel", &M::OpenDailyRewardPanel);
    t.method("CloseDailyRewardPanel", &M::CloseDailyRewardPanel);
    t.method("OpenSpinWheelCongratulationGoldPanel", &M::OpenSpinWheelCongratulationGoldPanel);
    t.method("CloseSpinWheelCongratulationGoldPanel", &M::CloseSpinWheelCongratulationGoldPanel);
    t.method("OpenSpinWheelCongratulationGemPanel", &M::OpenSpinWheelCongratulationGemPanel);
    t.method("CloseSpinWheelCongratulationGemPanel", &M::CloseSpinWheelCongratulationGemPanel);
    t.method("OnSpinBtnClick", &M::OnSpinBtnClick);
    t.method("WatchVideoToSpin", &M::WatchVideoToSpin);
    t.method("OpenWatchVideoCongratulationPanel", &M::OpenWatchVideoCongratulationPanel);
    t.method("CloseWatchVideoCongratulationPanel", &M::CloseWatchVideoCongratulationPanel);
    t.method("WatchVideoToEarnCoinFromMainPanel", &M::WatchVideoToEarnCoinFromMainPanel);
    t.method("WatchVideoToEarnCoinFromMainPanelSuccess", &M::WatchVideoToEarnCoinFromMainPanelSuccess);
    t.method("WatchVideoToSpinSuccess", &M::WatchVideoToSpinSuccess);
    t.method("OnDailyRewardClaimed", &M::OnDailyRewardClaimed);
    t.method("UpdateCoins_Gems", &M::UpdateCoins_Gems);
}
