// Stand-ins for the main menu and gameplay screens. They count the payouts they receive. The
// main menu's stands under the screen's own name while that screen is not built; the gameplay
// HUD is built, so its stand-in is a kind of UIManager whose payout methods answer first.
#pragma once

#include "gameplay/ui_manager.h"

#include "engine/scene/behaviour.h"

namespace hbtest {

struct MainMenuStub : hb::Behaviour {
    static inline int earnCoins = 0;
    static inline int spin = 0;
    void WatchVideoToEarnCoinFromMainPanelSuccess() { ++earnCoins; }
    void WatchVideoToSpinSuccess() { ++spin; }
};

struct GameplayUiStub : UIManager {
    static inline int doubleCoins = 0;
    static inline int watchVideo = 0;
    void OnWatchVideoDoubleCoinsSuccess() { ++doubleCoins; }
    void OnWatchVideoSuccessful() { ++watchVideo; }
};

// Registers the stubs; false when the real main menu exists (its own tests cover the payout).
bool registerScreenStubs();
void resetScreenStubCounts();

} // namespace hbtest
