// Boot and loading screens: the boot timeline, the tutorial-or-menu road, the routing table.
#include "support/game_fixture.h"

#include "core/game_manager.h"
#include "core/loading_handler.h"
#include "core/persistent_data_manager.h"
#include "core/start_loading.h"

#include <algorithm>

namespace {

using hbtest::GameTest;

using BootTest = GameTest;

// Checks on both sides of the limit: 9.9 s is still the boot screen, and 0.2 s more, 10.1 s in
// all, is past it.
TEST_F(BootTest, VeryFirstStartGoesToTheTutorialAfterTenSeconds) {
    boot();
    GameData& d = *GameManager::instance->Gdata;
    runSeconds(9.9);
    EXPECT_EQ(sceneName(), "Boot");
    // By now the first-run defaults have cleared FirstTime and set FirstTimePlayingGamePlay. That
    // second flag sends the player to the tutorial, and it is cleared on the way there, as the
    // check after the switch shows.
    EXPECT_FALSE(d.FirstTime);
    EXPECT_TRUE(d.FirstTimePlayingGamePlay);
    runSeconds(0.2);
    EXPECT_EQ(sceneName(), "MainMenuTutorial");
    EXPECT_FALSE(d.FirstTimePlayingGamePlay);
    EXPECT_FALSE(store().hasKey("GameData")) << "the boot screen never saves";
    EXPECT_TRUE(GameManager::instance && PersistentDataManager::instance) << "the managers survive";
}

TEST_F(BootTest, LaterStartKeepsStoredProgressAndGoesToTheMainMenu) {
    // The entry has to be stored before boot, because the record is read while the game starts.
    // FirstTime false keeps the first-run defaults away from these values, and
    // FirstTimePlayingGamePlay false selects the main menu over the tutorial.
    store().setString("GameData", R"({"Coins":120,"Gems":3,"M0LevelCompleted":6,"FirstTime":false,
        "FirstTimePlayingGamePlay":false,"ControllsSensitivity":0.8,"GlassesUnlock":[true,true,false,false,false,false],
        "HatUnlock":[true,false,false,false,false,false],"CollarUnlock":[true,false,false,false,false,false],
        "CatSkinUnlock":[true,false,false,false,false,true],"FirstTimePlayingGame":false})");
    boot();
    runSeconds(10.1);
    EXPECT_EQ(sceneName(), "MainMenu");
    const GameData& d = *GameManager::instance->Gdata;
    EXPECT_EQ(d.Coins, 120);
    EXPECT_EQ(d.M0LevelCompleted, 6);
    EXPECT_TRUE(d.GlassesUnlock[1]);
    EXPECT_TRUE(d.CatSkinUnlock[5]) << "FirstTimeCheck changed nothing";
}

// FirstTime is checked as well as the scene, so the delayed first-run defaults are shown to wait
// for game time too.
TEST_F(BootTest, TheBootTimelineFollowsGameTimeNotFrames) {
    boot();
    frames(1);
    GameManager::instance->isGamePaused(true);
    // Longer than the whole boot takes, but at the paused time scale of 0.0001 it adds only about
    // 0.0012 s of game time.
    runSeconds(12);
    EXPECT_EQ(sceneName(), "Boot") << "paused, the bar crawls";
    EXPECT_TRUE(GameManager::instance->Gdata->FirstTime);
    GameManager::instance->isGamePaused(false);
    // The full ten seconds are needed again after the pause, since almost none of them had passed.
    runSeconds(10.1);
    EXPECT_EQ(sceneName(), "MainMenuTutorial");
}

// The fill is elapsed time over ten seconds: 5 s gives 0.5 and 9.9 s gives 0.99. The last reading
// is taken just before the end, because at ten seconds the boot scene is left and its bar with it.
TEST_F(BootTest, TheBootBarFillsOverTenSeconds) {
    boot();
    auto* boot = engine->findObjectOfType<StartLoading>();
    ASSERT_NE(boot, nullptr);
    ASSERT_TRUE(boot->LoadingFilImage) << "the content binds the bar";
    EXPECT_FLOAT_EQ(boot->LoadingFilImage->fillAmount(), 0);
    runSeconds(5);
    EXPECT_NEAR(boot->LoadingFilImage->fillAmount(), 0.5f, 0.02f);
    runSeconds(4.9);
    EXPECT_LT(boot->LoadingFilImage->fillAmount(), 1.0f);
    EXPECT_GT(boot->LoadingFilImage->fillAmount(), 0.98f);
}

TEST_F(BootTest, TheLoadingBarIsFullAfterTheDelayThenFollowsTheLoad) {
    boot();
    frames(1);
    GameManager::instance->ChangeScene("Loading");
    // The first frame carries out the scene switch and the second is the loading screen's own
    // first. Before that there is no LoadingHandler to find.
    frames(2);
    auto* handler = engine->findObjectOfType<LoadingHandler>();
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(handler->FillImage);
    hb::Image* bar = handler->FillImage.get();
    runSeconds(1);
    // No routing flag is set, so the delay is two seconds and one second fills half the bar. The
    // tolerance leaves room for the frame already run.
    EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.03f) << "Gameplay: 2 s";
    // A slow load (a few dozen frames whatever the scene's size), so the bar can be seen following it.
    engine->asyncObjectsPerFrame = 25;
    // The minimum is recorded only once the bar has been full. Otherwise the low values of the
    // first fill would satisfy the check for the jump back.
    float lowest = 1;
    bool full = false;
    // The frame limit turns a load that does not finish into a failed check and not an endless
    // loop.
    for (int i = 0; i < 2000 && sceneName() == "Loading"; ++i) {
        frames(1);
        // The bar belongs to the loading scene, so its raw pointer must not be read once the
        // switch has happened.
        if (sceneName() != "Loading") break;
        full = full || bar->fillAmount() >= 1.0f;
        if (full) lowest = std::min(lowest, bar->fillAmount());
    }
    EXPECT_TRUE(full);
    EXPECT_LT(lowest, 1.0f) << "after the delay the bar jumps back to the load progress";
    EXPECT_EQ(sceneName(), "Gameplay");
}

// One visit to the loading screen. The delay is in seconds. The "After" flags tell which requests
// are still pending once the screen has made its choice.
struct Route {
    const char* name;
    bool level, mode, player; // flags before the visit
    const char* target;
    double delay;
    bool levelAfter, modeAfter, playerAfter;
};

class LoadingRoutes : public GameTest, public ::testing::WithParamInterface<Route> {};

TEST_P(LoadingRoutes, FirstSetFlagWinsAfterItsDelay) {
    const Route& r = GetParam();
    boot();
    frames(1);
    GameManager& gm = *GameManager::instance;
    // The flags must be set before the loading screen's first frame, since the checks below find
    // them already used by then.
    gm.ChangeToLevelSelection = r.level;
    gm.ChangeToModeSelection = r.mode;
    gm.ChangeToPlayerSelection = r.player;
    gm.ChangeScene("Loading");
    frames(2); // switch, then the loading screen's first frame
    ASSERT_EQ(sceneName(), "Loading");
    auto* handler = engine->findObjectOfType<LoadingHandler>();
    ASSERT_NE(handler, nullptr);
    // Target and flags are checked before the delay runs out: the choice is made on arrival, and
    // the wait does not change it.
    EXPECT_EQ(handler->target(), std::string(r.target));
    EXPECT_EQ(gm.ChangeToLevelSelection, r.levelAfter);
    EXPECT_EQ(gm.ChangeToModeSelection, r.modeAfter);
    EXPECT_EQ(gm.ChangeToPlayerSelection, r.playerAfter);
    // Stops 0.1 s short of the delay, at 3.9 s for a delay of 4, to show that the screen does not
    // leave early.
    runSeconds(r.delay - 0.1);
    EXPECT_EQ(sceneName(), "Loading");
    // Then the target shows as soon as its background load is built (a few frames for the big
    // Gameplay scene).
    for (int frame = 0; frame < 300 && sceneName() == "Loading"; ++frame)
        frames(1);
    EXPECT_EQ(sceneName(), r.target);
}

// The order of precedence is level, mode, player, and only the flag that wins is cleared. In
// TwoFlagsEarlierWins mode is used and player stays true, so a later visit can still act on it.
// With no flag set the target is Gameplay, which has the shorter delay.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadingRoutes,
    ::testing::Values(Route{"LevelSelection", true, false, false, "LevelSelection", 4, false, false, false},
                      Route{"ModeSelection", false, true, false, "ModeSelection", 4, false, false, false},
                      Route{"PlayerSelection", false, false, true, "PlayerCustomization", 4, false, false,
                            false},
                      Route{"NoFlagIsGameplay", false, false, false, "Gameplay", 2, false, false, false},
                      Route{"TwoFlagsEarlierWins", false, true, true, "ModeSelection", 4, false, false, true},
                      Route{"AllFlags", true, true, true, "LevelSelection", 4, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
