// The main menu's reward operations: the spin wheel's panels, the two rewarded videos and the
// daily claim. The rest of MainMenuHandler is in menus/main_menu_handler.cpp.
#include "menus/main_menu_handler.h"

#include "audio/audio_clips_source.h"
#include "audio/sound_manager.h"
#include "core/game_manager.h"
#include "menus/rewards/reward_pictures.h"

#include "engine/log/log.h"
#include "engine/ui/spin_wheel.h"

#include <string>

namespace {

constexpr const char* kWho = "MainMenu";

} // namespace

// The reward content is checked as the menu loads, so a broken wheel or calendar says so at once
// rather than when the player first opens its panel.
void MainMenuHandler::hookUpRewards() {
    rewards::registerRewardPictures();
    if (hb::SceneObject* panel = SpinWheelPanel.get())
        if (hb::SpinWheel* wheel = panel->getComponentInChildren<hb::SpinWheel>(true)) wheel->checkPieces();
    if (DailyRewardCalendar* c = Calendar.get()) {
        c->checkContent();
        c->onClaimed = [self = hb::Ref<MainMenuHandler>(this)](int day) {
            if (MainMenuHandler* m = self.get()) m->OnDailyRewardClaimed(day);
        };
    }
}

void MainMenuHandler::OpenSpinWheelCongratulationGoldPanel() {
    menus::setShown(SpinWheelCongratulationGoldPanel, true);
}

void MainMenuHandler::CloseSpinWheelCongratulationGoldPanel() {
    menus::setShown(SpinWheelCongratulationGoldPanel, false);
    CloseSpinWheelPanel();
}

void MainMenuHandler::OpenSpinWheelCongratulationGemPanel() {
    menus::setShown(SpinWheelCongratulationGemPanel, true);
}

void MainMenuHandler::CloseSpinWheelCongratulationGemPanel() {
    menus::setShown(SpinWheelCongratulationGemPanel, false);
    CloseSpinWheelPanel();
}

void MainMenuHandler::OnSpinBtnClick() {
    menus::setShown(SpinButton, false);
    menus::setShown(WatchToSpinButton, true);
}

void MainMenuHandler::WatchVideoToSpin() {
    GameManager* gm = menus::gameManager(kWho, "no video for another spin is asked for");
    if (!gm) return;
    gm->watchVideoForSpinWheel = true;
    gm->RewardedAd();
}

void MainMenuHandler::WatchVideoToSpinSuccess() {
    menus::setShown(SpinButton, true);
    menus::setShown(WatchToSpinButton, false);
}

void MainMenuHandler::WatchVideoToEarnCoinFromMainPanel() {
    GameManager* gm = menus::gameManager(kWho, "no video for coins is asked for");
    if (!gm) return;
    gm->watchVideoEarnCoinFromMainMenu = true;
    gm->RewardedAd();
}

void MainMenuHandler::WatchVideoToEarnCoinFromMainPanelSuccess() {
    if (Gdata) Gdata->Coins += kVideoCoins;
    UpdateCoins_Gems();
    if (GameManager* gm = GameManager::instance.get()) gm->SaveData();
    OpenWatchVideoCongratulationPanel();
}

void MainMenuHandler::OpenWatchVideoCongratulationPanel() {
    menus::setShown(WatchVideoCongratulationPanel, true);
}

void MainMenuHandler::CloseWatchVideoCongratulationPanel() {
    menus::setShown(WatchVideoCongratulationPanel, false);
    CloseWatchVideoPanel();
}

void MainMenuHandler::OnDailyRewardClaimed(int day) {
    if (AudioClipsSource* clips = AudioClipsSource::Instance.get())
        if (SoundManager* s = SoundManager::instance()) s->PlayEffect(clips->CoinsClip);
    DailyRewardCalendar* calendar = Calendar.get();
    const DailyReward* r = calendar ? calendar->rewardOfDay(day) : nullptr;
    if (!r) {
        hb::logWarning("MainMenu: day {} of the daily reward has no reward record; nothing is paid", day);
        return;
    }
    if (hb::Image* img = calendar->rewardImage.get()) {
        img->sprite = r->sprite;
        img->object().setActive(true);
    }
    if (Gdata) (r->unit == "Gems" ? Gdata->Gems : Gdata->Coins) += r->reward;
    UpdateCoins_Gems();
    if (hb::Text* t = calendar->rewardText.get()) {
        t->text = r->reward >= 1 ? "You got " + std::to_string(r->reward) + " " + r->unit + "!"
                                 : "You got " + r->unit + "!";
        t->object().setActive(true);
    }
    // The calendar has already stored the claim; saving now keeps a quit-by-crash from leaving
    // the day claimed and the reward unpaid.
    if (GameManager* gm = GameManager::instance.get()) gm->SaveData();
}
