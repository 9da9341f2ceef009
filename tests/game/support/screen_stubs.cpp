/*
 * Zeroes the stubs' static counters, which otherwise carry over between tests.
 */
#include "support/screen_stubs.h"

namespace hbtest {

void resetScreenStubCounts() {
    MainMenuStub::earnCoins = MainMenuStub::spin = 0;
    GameplayUiStub::doubleCoins = GameplayUiStub::watchVideo = 0;
}

} // namespace hbtest
