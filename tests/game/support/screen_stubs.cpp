#include "support/screen_stubs.h"

#include "engine/scene/registry.h"

namespace hbtest {

namespace {
void fillMainMenu(hb::TypeBuilder<MainMenuStub>& t) {
    t.method("WatchVideoToEarnCoinFromMainPanelSuccess",
             &MainMenuStub::WatchVideoToEarnCoinFromMainPanelSuccess);
    t.method("WatchVideoToSpinSuccess", &MainMenuStub::WatchVideoToSpinSuccess);
}
void fillUi(hb::TypeBuilder<GameplayUiStub>& t) {
    t.method("OnWatchVideoDoubleCoinsSuccess", &GameplayUiStub::OnWatchVideoDoubleCoinsSuccess);
    t.method("OnWatchVideoSuccessful", &GameplayUiStub::OnWatchVideoSuccessful);
}
} // namespace

bool registerScreenStubs() {
    static const bool ok = [] {
        if (hb::TypeRegistry::get().find("MainMenuHandler")) return false;
        hb::TypeRegistry::add<MainMenuStub>("MainMenuHandler", &fillMainMenu);
        hb::TypeRegistry::add<GameplayUiStub>(
            "UIManagerStub", +[](hb::TypeBuilder<GameplayUiStub>& t) {
                fillUi(t);
                t.base<UIManager>();
            });
        return true;
    }();
    return ok;
}

void resetScreenStubCounts() {
    MainMenuStub::earnCoins = MainMenuStub::spin = 0;
    GameplayUiStub::doubleCoins = GameplayUiStub::watchVideo = 0;
}

} // namespace hbtest
