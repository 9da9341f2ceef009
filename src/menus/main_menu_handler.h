// menus/main_menu_handler: the controller of the "MainMenu" scene. Shows the coin and gem
// balances, runs the main panel and its side panels (settings, information, exit, and the
// reward panels: spin wheel, free coins, daily reward), applies the settings and leaves for
// play (through the loading screen to mode selection) or for the tutorial.
//
// Settings: graphics quality (the app's three quality levels, one marker per level in
// QualityButtons), control sensitivity (the slider; the gameplay look pad's smoothing), music
// and effects switches. The sensitivity is kept in GameData; quality and the two switches are
// kept under their own store keys (menus/menu_settings.h) and applied again at the next start.
// Stored values out of range are clamped with one warning.
//
// Rewards (menus/rewards/main_menu_rewards.cpp): the spin wheel's payout and its congratulation
// panels (the spin itself: menus/rewards/spin_wheel_manager.h), another spin or 500 coins for a
// watched rewarded video (asked through the game manager, paid back through its reward hooks),
// and the daily claim handler of the calendar (menus/rewards/daily_reward_calendar.h): a "Gems"
// day pays gems, any other unit coins, and the panel says "You got 100 Coins!" ("You got
// Coins!" for an amount of 0). A daily claim is saved at once, because the calendar remembers
// the claim at once; spin payouts reach the store with the next save.
//
// Content sample:
//   {"type": "MainMenuHandler", "Gdata": "data/game_data.json", "MainPannel": {"ref": 20},
//    "SettingPanel": {"ref": 30}, "CoinsText": [{"ref": 12}], "QualityButtons": [{"ref": 41}, ...],
//    "EffectButtonEnable": "#5cb85c", "EffectButtonDisable": "#b9ada0", ...}
// Main thread only. Depends on core/game_manager, core/game_data, audio, menus/menu_common,
// menus/menu_settings, menus/rewards, the engine scene, ui and app.
#pragma once

#include "core/game_data.h"
#include "menus/menu_common.h"
#include "menus/rewards/daily_reward_calendar.h"

#include "engine/scene/behaviour.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widgets.h"

#include <memory>
#include <string>
#include <vector>

class MainMenuHandler : public hb::Behaviour {
public:
    static inline hb::Ref<MainMenuHandler> Instance;

    std::shared_ptr<GameData> Gdata;    // the shared save record ("data/game_data.json")
    hb::Ref<hb::RectTransform> Content; // the menu's scrolling content; back to (0, 0) at start
    hb::Ref<hb::Slider> ControllsSensitivity;
    std::vector<hb::Ref<hb::Text>> CoinsText, GemsText;
    menus::ObjectRef MainPannel, InfoPannel, SettingPanel, ExitPanel;
    // Reward panels.
    menus::ObjectRef DailyRewardPanel, SpinWheelPanel, SpinWheelCongratulationGoldPanel,
        SpinWheelCongratulationGemPanel, WatchVideoPanel, WatchVideoCongratulationPanel, SpinButton,
        WatchToSpinButton;
    hb::Ref<DailyRewardCalendar> Calendar;              // the daily panel's calendar; its claims come here
    hb::Ref<hb::Image> EffectsButton, MusicButton;      // the switches' images show their state
    hb::Ref<hb::Text> EffectsStateText, MusicStateText; // optional "On" / "Off" captions
    bool musicStatus = true;
    bool effectStatus = true;
    hb::Sprite EffectButtonEnable, EffectButtonDisable, SoundButtonEnable, SoundButtonDisable;
    std::string PrivacyPolicyLink;                // empty: the button says so in the log
    std::string GameStoreLink;                    // the store page GameLink opens; empty: the same
    std::vector<menus::ObjectRef> QualityButtons; // one selection marker per quality level

    static constexpr float kDefaultSensitivity = 0.5f; // a sensitivity that is not a number reads as this

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Leaving.
    void OnPlayButtonClick();
    void OnTutorialButtonClick();

    // Settings.
    void QualityButtonClick(int QualityIndex);
    void GetValueOfSenstivitySlider();
    void EffectsEnableBtn();
    void MusicEnableBtn();
    void PrivacyPolicyButtonClick();
    void GameLink();
    void GenericButtonClick();

    // Panels.
    void OpenSettingsPanel();
    void CloseSettingPanel();
    void OpenInfoPanel();
    void CloseInfoPanel();
    void OpenExitPanel();
    void NoBtn();
    void yesBtn();
    void OpenSpinWheelPanel();
    void CloseSpinWheelPanel();
    void OpenWatchVideoPanel();
    void CloseWatchVideoPanel();
    void OpenDailyRewardPanel();
    void CloseDailyRewardPanel();

    // Rewards.
    void OpenSpinWheelCongratulationGoldPanel();
    void CloseSpinWheelCongratulationGoldPanel();
    void OpenSpinWheelCongratulationGemPanel();
    void CloseSpinWheelCongratulationGemPanel();
    void OnSpinBtnClick(); // after every spin: the spin button gives way to the watch-to-spin button
    void WatchVideoToSpin();
    void OpenWatchVideoCongratulationPanel();
    void CloseWatchVideoCongratulationPanel();
    void WatchVideoToEarnCoinFromMainPanel();
    // Rewarded-video payouts, installed as the game manager's reward hooks while the menu lives.
    void WatchVideoToEarnCoinFromMainPanelSuccess();
    void WatchVideoToSpinSuccess();
    static constexpr int kVideoCoins = 500; // a watched video on the free-coins panel
    // The calendar's claim of day DAY (1..7).
    void OnDailyRewardClaimed(int day);

    // Balances, for the reward panels.
    void UpdateCoins_Gems();
    void AddCoins_Gems(int coins, int gems);

private:
    void applyStoredSettings();
    void hookUpRewards();
    void showQuality(int level); // the settings' marker on LEVEL's button
    void showSwitch(const hb::Ref<hb::Image>& button, const hb::Ref<hb::Text>& caption, bool on,
                    const hb::Sprite& enabled, const hb::Sprite& disabled);
    void swapPanel(const menus::ObjectRef& hide, const menus::ObjectRef& show);
};
