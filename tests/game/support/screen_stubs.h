// Stand-ins for the main menu and gameplay screens, registered under their real type names
// while those screens are not part of the build. They count the payouts they receive.
#pragma once

#include "engine/scene/behaviour.h"

namespace hbtest {

struct MainMenuStub : hb::Behaviour {
    static inline int earnCoins = 0;
    static inline int spin = 0;
    void WatchVideoToEarnCoinFromMainPanelSuccess() { ++earnCoins; }
    void WatchVideoToSpinSuccess() { ++spin; }
};

struct GameplayUiStub : hb::Behaviour {
    static inline int doubleCoins = 0;
    static inline int watchVideo = 0;
    void OnWatchVideoDoubleCoinsSuccess() { ++doubleCoins; }
    void OnWatchVideoSuccessful() { ++watchVideo; }
};

// Registers the stubs as "MainMenuHandler" and "UIManager"; false when the real screens exist.
bool registerScreenStubs();
void resetScreenStubCounts();

} // namespace hbtest
