// The game manager: win bookkeeping, pause, scene names, the single instance, payout dispatch.
#include "support/game_fixture.h"
#include "support/screen_stubs.h"

#include "core/game_manager.h"
#include "core/persistent_data_manager.h"

#include "engine/json/json.h"

namespace {

using namespace hbtest;

// Each test starts in the Boot scene with one frame already run and a live manager.
class GameManagerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        boot();
        frames(1);
        ASSERT_TRUE(GameManager::instance);
    }
    // Looks the instance up on each call and dereferences it unchecked, which the assertion in
    // SetUp allows for.
    GameManager& gm() { return *GameManager::instance; }
    // Text that does not parse gives a null value. A comparison with an expected number then fails
    // in the normal way.
    hb::Json storedGameData() {
        auto p = hb::parseJson(store().getString("GameData"));
        return p.ok() ? *p.value : hb::Json();
    }
};

// The mode and level just won, the two progress counters before the win, and the counters wanted
// after it.
struct WinCase {
    int mode, level, m0, m1;
    int wantM0, wantM1;
};

// A win raises the counter of its own mode by one, and only when the level number equals that
// counter. Level 2 with M1 at 2 gives 3, while level 2 with M1 at 5 leaves 5. The other mode's
// counter does not move.
TEST_F(GameManagerTest, WinLevelUnlocksOnlyTheNewestLevelAndAlwaysSaves) {
    const WinCase cases[] = {
        {1, 2, 0, 2, 0, 3},                         // newest maid level won
        {1, 2, 0, 5, 0, 5},                         // an earlier level: nothing changes
        {0, 0, 0, 0, 1, 0},                         // the first cat level
        {0, 19, 19, 0, 20, 0},                      // the last one: no upper bound
        {7, 3, 3, 3, 3, 4},                         // any other mode counts as mode 1
        {0, INT32_MAX, INT32_MAX, 0, INT32_MAX, 0}, // a damaged save's top counter does not overflow
    };
    for (const WinCase& c : cases) {
        // Removed for each case, so that the entry read below must come from this win and not from
        // an earlier one.
        store().remove("GameData");
        gm().ModeSelected = c.mode;
        gm().LevelSelected = c.level;
        gm().Gdata->M0LevelCompleted = c.m0;
        gm().Gdata->M1LevelCompleted = c.m1;
        gm().WinLevel();
        EXPECT_EQ(gm().Gdata->M0LevelCompleted, c.wantM0) << "mode " << c.mode << " level " << c.level;
        EXPECT_EQ(gm().Gdata->M1LevelCompleted, c.wantM1) << "mode " << c.mode << " level " << c.level;
        // Also holds for the cases that change no counter, which shows that the save does not
        // depend on progress.
        EXPECT_EQ(storedGameData()["M1LevelCompleted"], c.wantM1) << "saved";
    }
}

// The scale is small but not zero, so game time goes on increasing during a pause. Code that waits
// on game time is slowed by a factor of ten thousand, not stopped.
TEST_F(GameManagerTest, PauseUsesACrawlingTimeScale) {
    gm().isGamePaused(true);
    EXPECT_FLOAT_EQ(hb::Time::timeScale(), 0.0001f);
    EXPECT_TRUE(gm().gamePaused());
    const double before = hb::Time::time();
    frames(60);
    EXPECT_GT(hb::Time::time(), before) << "paused time still moves";
    gm().isGamePaused(false);
    EXPECT_FLOAT_EQ(hb::Time::timeScale(), 1.0f);
    EXPECT_FALSE(gm().gamePaused());
}

TEST_F(GameManagerTest, ChangeSceneMatchesNamesWithoutCaseAndSwitchesAtFrameEnd) {
    // The spelling differs from the scene's own name, "Gameplay", only in one capital letter.
    // After the switch sceneName gives the scene's spelling, not the requested one.
    gm().ChangeScene("GamePlay");
    EXPECT_EQ(sceneName(), "Boot") << "code after the request still runs in the old scene";
    frames(1);
    EXPECT_EQ(sceneName(), "Gameplay");
    EXPECT_TRUE(GameManager::instance) << "the manager survives scene loads";
}

TEST_F(GameManagerTest, ASecondManagerDestroysItselfAndLeavesTheFirstAlone) {
    GameManager* first = &gm();
    // Values that differ from the second manager's, so that a takeover or a copy of its state
    // would show in the checks below.
    first->LevelSelected = 4;
    first->ChangeToModeSelection = true;
    hb::SceneObject* dup = engine->createObject("Duplicate");
    auto* second = dup->addComponent<GameManager>();
    second->LevelSelected = 9;
    // The duplicate is gone after this one frame, together with the object that carried it. The
    // shared instance still points to the first manager.
    frames(1);
    EXPECT_EQ(engine->findByPath("Duplicate"), nullptr);
    EXPECT_EQ(GameManager::instance.get(), first);
    EXPECT_EQ(first->LevelSelected, 4);
    EXPECT_TRUE(first->ChangeToModeSelection);
}

// Calls go through the registry by name, as calls from content do, so a method that lost its
// registration fails here. Only the acceptance of the call is checked, not an effect.
TEST_F(GameManagerTest, PlacementAndAnalyticsOperationsAreSafeNoOps) {
    for (const char* m :
         {"FirstLoadingStart", "MainMenuStart", "LoadingStart", "GamePlayStart", "LevelCompleteAds",
          "PlayBtnAd", "ExitBtnAd", "RewardedAd", "FirstLoadingGA", "LevelFailGA"})
        EXPECT_TRUE(hb::callMethod(gm(), m, hb::MethodArg::none())) << m;
    // Both values are passed because this method takes a bool. The calls above pass no argument.
    EXPECT_TRUE(hb::callMethod(gm(), "PauseBigBanner", hb::MethodArg::ofBool(true)));
    EXPECT_TRUE(hb::callMethod(gm(), "PauseBigBanner", hb::MethodArg::ofBool(false)));
}

// Which screens are loaded, which flags are set → who is paid, which flags stay set.
struct PayoutCase {
    // The three flags are the pending reward requests. The "want" numbers count the calls each
    // stub screen should receive, and at most one of them is 1 in a case.
    const char* name;
    bool menuLoaded, gameplayLoaded;
    bool earn, spin, doubleCoins; // flags before
    int wantEarn, wantSpin, wantDouble, wantWatch;
    bool earnAfter, spinAfter, doubleAfter;
};

class PayoutTest : public GameManagerTest, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(PayoutTest, GoesToTheFirstSetFlagWhoseScreenIsLoaded) {
    // The counters are static members of the stubs, so calls from an earlier case would otherwise
    // still be counted.
    resetScreenStubCounts();
    const PayoutCase& c = GetParam();
    // A screen counts as loaded when its component exists in the scene. Leaving a stub out is how
    // a case says that the screen is not there.
    if (c.menuLoaded) engine->createObject("Menu")->addComponent<MainMenuStub>();
    if (c.gameplayLoaded) engine->createObject("Hud")->addComponent<GameplayUiStub>();
    gm().watchVideoEarnCoinFromMainMenu = c.earn;
    gm().watchVideoForSpinWheel = c.spin;
    gm().DoubleCoinsRewardAd = c.doubleCoins;
    // Clears what is stored so far, so that the key checked at the end proves a save made by this
    // payout.
    store().remove("GameData");

    gm().OnWatchVideoReward();

    EXPECT_EQ(MainMenuStub::earnCoins, c.wantEarn);
    EXPECT_EQ(MainMenuStub::spin, c.wantSpin);
    EXPECT_EQ(GameplayUiStub::doubleCoins, c.wantDouble);
    EXPECT_EQ(GameplayUiStub::watchVideo, c.wantWatch);
    EXPECT_EQ(gm().watchVideoEarnCoinFromMainMenu, c.earnAfter);
    EXPECT_EQ(gm().watchVideoForSpinWheel, c.spinAfter);
    EXPECT_EQ(gm().DoubleCoinsRewardAd, c.doubleAfter);
    // Includes the case in which nobody is paid: the save does not depend on a screen having taken
    // the reward.
    EXPECT_TRUE(store().hasKey("GameData")) << "every payout saves";
}

// The order is menu coins, menu spin, double coins, then extra time, which needs no flag. A flag
// whose screen is absent is passed over and stays set: with the coin and double flags set in a
// level, the coin flag remains and the double reward is paid. With no screen at all, both flags
// stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayoutTest,
    ::testing::Values(
        PayoutCase{"MenuCoins", true, false, true, false, false, 1, 0, 0, 0, false, false, false},
        PayoutCase{"MenuSpin", true, false, false, true, false, 0, 1, 0, 0, false, false, false},
        PayoutCase{"BothMenuFlagsFirstWins", true, false, true, true, false, 1, 0, 0, 0, false, true, false},
        PayoutCase{"GameplayExtraTime", false, true, false, false, false, 0, 0, 0, 1, false, false, false},
        PayoutCase{"StaleDoubleCoinsDoublesInsteadOfExtraTime", false, true, false, false, true, 0, 0, 1, 0,
                   false, false, false},
        PayoutCase{"StaleMenuFlagInALevelIsSkipped", false, true, true, true, false, 0, 0, 0, 1, true, true,
                   false},
        PayoutCase{"StaleMenuFlagSkippedToDoubleCoins", false, true, true, false, true, 0, 0, 1, 0, true,
                   false, false},
        PayoutCase{"NoScreenLoadedPaysNobody", false, false, true, false, true, 0, 0, 0, 0, true, false,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
