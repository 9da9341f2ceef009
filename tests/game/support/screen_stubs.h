// Stand-ins for the main menu and gameplay screens. They take the game manager's rewarded-video
// payouts the way the real screens do, through the hooks they install when they wake, and count
// what they receive. The HUD's is a kind of UIManager, so the real HUD's wiring runs first.
#pragma once

#include "core/game_manager.h"
#include "gameplay/ui_manager.h"

#include "engine/scene/behaviour.h"

namespace hbtest {

struct MainMenuStub : hb::Behaviour {
    static inline int earnCoins = 0;
    static inline int spin = 0;
    void awake() override {
        GameManager::RewardHooks& h = GameManager::rewardHooks();
        h.earnCoinsFromMainPanel.install(this, [] { ++earnCoins; });
        h.spinWheel.install(this, [] { ++spin; });
    }
    void onDestroy() override {
        GameManager::rewardHooks().earnCoinsFromMainPanel.clear(this);
        GameManager::rewardHooks().spinWheel.clear(this);
    }
};

struct GameplayUiStub : UIManager {
    static inline int doubleCoins = 0;
    static inline int watchVideo = 0;
    void awake() override {
        UIManager::awake();
        GameManager::RewardHooks& h = GameManager::rewardHooks();
        h.doubleCoins.install(this, [] { ++doubleCoins; });
        h.watchedVideo.install(this, [] { ++watchVideo; });
    }
};

void resetScreenStubCounts();

} // namespace hbtest
