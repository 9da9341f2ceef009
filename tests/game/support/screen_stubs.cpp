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

// A stub takes the screen's name while the real screen is not built; once it is, the stub
// registers under its own name with the real one as its base, so lookups by the screen's name
// still find it and its methods answer first.
bool registerScreenStubs() {
    static bool done = false;
    if (done) return true;
    auto& r = hb::TypeRegistry::get();
    if (r.find("MainMenuHandler"))
        hb::TypeRegistry::add<MainMenuStub>(
            "MainMenuHandlerStub", +[](hb::TypeBuilder<MainMenuStub>& t) {
                fillMainMenu(t);
                t.base("MainMenuHandler");
            });
    else
        hb::TypeRegistry::add<MainMenuStub>("MainMenuHandler", &fillMainMenu);
    if (r.find("UIManager"))
        hb::TypeRegistry::add<GameplayUiStub>(
            "UIManagerStub", +[](hb::TypeBuilder<GameplayUiStub>& t) {
                fillUi(t);
                t.base("UIManager");
            });
    else
        hb::TypeRegistry::add<GameplayUiStub>("UIManager", &fillUi);
    done = true;
    return true;
}

void resetScreenStubCounts() {
    MainMenuStub::earnCoins = MainMenuStub::spin = 0;
    GameplayUiStub::doubleCoins = GameplayUiStub::watchVideo = 0;
}

} // namespace hbtest
