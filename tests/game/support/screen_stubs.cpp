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
    static bool done = false;
    if (done) return true;
    auto& r = hb::TypeRegistry::get();
    const hb::TypeInfo* menu = r.find("MainMenuHandler");
    const hb::TypeInfo* ui = r.find("UIManager");
    if ((menu && menu->type != typeid(MainMenuStub)) || (ui && ui->type != typeid(GameplayUiStub)))
        return false;
    hb::TypeRegistry::add<MainMenuStub>("MainMenuHandler", &fillMainMenu);
    hb::TypeRegistry::add<GameplayUiStub>("UIManager", &fillUi);
    done = true;
    return true;
}

void resetScreenStubCounts() {
    MainMenuStub::earnCoins = MainMenuStub::spin = 0;
    GameplayUiStub::doubleCoins = GameplayUiStub::watchVideo = 0;
}

} // namespace hbtest
