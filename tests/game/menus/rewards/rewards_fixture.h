// Reward tests on the real main menu: the boot scene's managers, then the "MainMenu" scene, with
// the daily calendar reading a clock the test sets.
#pragma once

#include "support/game_fixture.h"

#include "core/game_data.h"
#include "menus/main_menu_handler.h"
#include "menus/rewards/daily_reward_calendar.h"
#include "menus/rewards/spin_wheel_manager.h"

#include "engine/ui/ui_system.h"

#include <string>

namespace hbtest {

// 2026-12-23 12:00:00 UTC.
inline constexpr int64_t kNoonUtc = 1766491200;
inline constexpr int64_t kDay = 24 * 60 * 60;

class MenuRewardsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine->module<hb::UiSystem>(); // taps go through the real pointer path
        log.clear();                    // cases that start over in one test count their own lines
        booted_ = false;
        clock = kNoonUtc;
        DailyRewardCalendar::setClock([this] { return clock; });
    }
    void TearDown() override {
        DailyRewardCalendar::setClock({});
        GameTest::TearDown();
    }
    // Boots and opens the main menu (again: a new visit, a new calendar read from the store).
    void openMenu() {
        if (!booted_) boot();
        booted_ = true;
        ASSERT_TRUE(engine->loadSceneImmediate("MainMenu"));
        frames(2);
        menu = MainMenuHandler::Instance.get();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(menu->Gdata);
    }
    hb::SceneObject* at(const std::string& path) {
        hb::SceneObject* o = engine->findByPath(path);
        EXPECT_TRUE(o) << path;
        return o;
    }
    bool tap(const std::string& path) {
        hb::SceneObject* o = at(path);
        const bool done = o && hb::uiTap(*o);
        frames(1);
        return done;
    }
    bool shown(const std::string& path) {
        hb::SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    GameData& data() { return *menu->Gdata; }
    SpinWheelManager* spinner() { return at("Canvas/SpinWheelPanel")->getComponent<SpinWheelManager>(); }
    hb::SpinWheel* wheel() { return at("Canvas/SpinWheelPanel/Card/Wheel")->getComponent<hb::SpinWheel>(); }
    DailyRewardCalendar* calendar() { return menu->Calendar.get(); }

    static constexpr const char* kSpinButton = "Canvas/SpinWheelPanel/Card/SpinButton";
    static constexpr const char* kWatchToSpin = "Canvas/SpinWheelPanel/Card/WatchToSpinButton";
    static constexpr const char* kGoldPanel = "Canvas/SpinWheelCongratulationGoldPanel";
    static constexpr const char* kGemPanel = "Canvas/SpinWheelCongratulationGemPanel";

    int64_t clock = kNoonUtc;
    MainMenuHandler* menu = nullptr;

private:
    bool booted_ = false;
};

} // namespace hbtest
