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

// Marks which menu reward the next video payout belongs to, then asks for the video. The menu's
// other flag is dropped first: it can only be left over from a video that was closed early, and
// the payout walks the coins flag before the spin flag, so a stale coins request would take the
// spin the player is watching for.
void askForVideo(bool GameManager::*flag, bool GameManager::*other, const char* forWhat) {
    GameManager* gm = menus::gameManager(kWho, std::string("no video ") + forWhat + " is asked for");
    if (!gm) return;
    gm->*other = false;
    gm->*flag = true;
    gm->RewardedAd();
}

// The spin button and the watch-to-spin button take turns.
void spinButtonShown(MainMenuHandler& m, bool spin) {
    menus::setShown(m.SpinButton, spin);
    menus::setShown(m.WatchToSpinButton, !spin);
}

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
    spinButtonShown(*this, false);
}

void MainMenuHandler::WatchVideoToSpin() {
    askForVideo(&GameManager::watchVideoForSpinWheel, &GameManager::watchVideoEarnCoinFromMainMenu,
                "for another spin");
}

void MainMenuHandler::WatchVideoToSpinSuccess() {
    spinButtonShown(*this, true);
}

void MainMenuHandler::WatchVideoToEarnCoinFromMainPanel() {
    askForVideo(&GameManager::watchVideoEarnCoinFromMainMenu, &GameManager::watchVideoForSpinWheel,
                "for coins");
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
