// The main menu's rewarded videos, played on quick simulated networks: 500 coins per video
// watched to the end (saved each time), nothing for one closed early, and another spin.
#include "ads/ads_fixture.h"

#include "core/persistent_data_manager.h"
#include "menus/main_menu_handler.h"
#include "menus/rewards/spin_wheel_manager.h"

#include "engine/json/json.h"
#include "engine/ui/ui_system.h"

namespace hbtest {
namespace {

// Plays rewarded videos from the main menu and checks which reward arrives, coins or another turn
// of the wheel. SetUp shares one GameData record between the game manager, the saver and the test
// before the scene loads, so a payment shows in record at once and in the store after a save. A
// test taps its way to a video, lets simulated time run past its end or closes it half-way, then
// reads coins, panels and the watchVideo flags on gm.
class VideoRewards : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        engine->module<hb::UiSystem>(); // taps go through the real pointer path
        record = hb::dataAsset<GameData>("data/game_data.json");
        startAds([this] {
            gm->Gdata = record;
            auto* saves = gm->object().addComponent<PersistentDataManager>();
            saves->GData = record;
            saves->_GA = hb::dataAsset<GA>("data/game_analytics.json");
        });
        ASSERT_TRUE(engine->loadSceneImmediate("MainMenu"));
        frames(2);
        menu = MainMenuHandler::Instance.get();
        ASSERT_TRUE(menu);
        // This compares pointers: were the menu working on another record, the coin checks below
        // would watch the wrong object.
        ASSERT_EQ(menu->Gdata, record);
    }
    bool tap(const std::string& path) {
        hb::SceneObject* o = engine->findByPath(path);
        EXPECT_TRUE(o) << path;
        const bool done = o && hb::uiTap(*o);
        frames(20); // and the panel it opens comes in
        return done;
    }
    // Unlike tap, a path that is not found adds no failure here and counts as not shown.
    bool shown(const std::string& path) {
        hb::SceneObject* o = engine->findByPath(path);
        return o && o->activeInHierarchy();
    }
    // Covers the video, its automatic close and half a second for the reward to be handled.
    void watchToTheEnd() { runSeconds(profileA.rewardedSeconds + profileA.autoCloseSeconds + 0.5); }
    // Reads the saved text rather than the live record. The -1 for unreadable or incomplete data
    // cannot equal a real balance, so a missing save fails the comparison.
    int storedCoins() {
        const hb::JsonParse d = hb::parseJson(store().getString("GameData"));
        return d.ok() && d.value->contains("Coins") ? (*d.value)["Coins"].get<int>() : -1;
    }
    std::shared_ptr<GameData> record;
    MainMenuHandler* menu = nullptr;
};

TEST_F(VideoRewards, EachWatchedVideoPays500CoinsOnceAndSavesAndASkippedOnePaysNothing) {
    const int start = record->Coins;
    ASSERT_TRUE(tap("Canvas/MainPannel/Rewards/FreeCoinsButton"));
    for (int video = 1; video <= 2; ++video) {
        SCOPED_TRACE(video);
        ASSERT_TRUE(tap("Canvas/WatchVideoPanel/Card/WatchButton"));
        ASSERT_NE(showing(), "");
        watchToTheEnd();
        EXPECT_EQ(showing(), "");
        // Measured from the balance before the first video, so a double payment would show: 500
        // after one video, 1000 after two.
        EXPECT_EQ(record->Coins - start, 500 * video);
        EXPECT_EQ(storedCoins(), record->Coins);
        EXPECT_FALSE(gm->watchVideoEarnCoinFromMainMenu);
        ASSERT_TRUE(shown("Canvas/WatchVideoCongratulationPanel"));
        runSeconds(3); // nothing more arrives later
        EXPECT_EQ(record->Coins - start, 500 * video);
        ASSERT_TRUE(tap("Canvas/WatchVideoCongratulationPanel/Card/CollectButton"));
        EXPECT_FALSE(shown("Canvas/WatchVideoCongratulationPanel"));
        EXPECT_FALSE(shown("Canvas/WatchVideoPanel"));
        EXPECT_TRUE(shown("Canvas/MainPannel"));
        // Opens the video panel for the next round; after the second round it stays open for the
        // video that is closed early.
        ASSERT_TRUE(tap("Canvas/MainPannel/Rewards/FreeCoinsButton"));
    }
    // Closed half-way: no coins, no panel, and the flag waits for a video that pays.
    runSeconds(1);
    ASSERT_TRUE(tap("Canvas/WatchVideoPanel/Card/WatchButton"));
    ASSERT_NE(showing(), "");
    runSeconds(profileA.rewardedSeconds / 2);
    screen().closeFullScreen();
    // Waits a whole video length after the close, so a reward that came late would still be
    // noticed.
    watchToTheEnd();
    EXPECT_EQ(record->Coins - start, 1000);
    EXPECT_FALSE(shown("Canvas/WatchVideoCongratulationPanel"));
    EXPECT_TRUE(gm->watchVideoEarnCoinFromMainMenu);
}

TEST_F(VideoRewards, AVideoWatchedForTheWheelBringsTheSpinButtonBack) {
    ASSERT_TRUE(tap("Canvas/MainPannel/Rewards/SpinWheelButton"));
    auto* spinner = engine->findByPath("Canvas/SpinWheelPanel")->getComponent<SpinWheelManager>();
    // Ending a spin by hand swaps the buttons without waiting for the wheel. Piece 1 pays coins,
    // so the gold panel has to be collected before the wheel can be opened again.
    spinner->OnSpinEnd({1, "10", 10});
    ASSERT_TRUE(tap("Canvas/SpinWheelCongratulationGoldPanel/Card/CollectButton"));
    ASSERT_TRUE(tap("Canvas/MainPannel/Rewards/SpinWheelButton"));
    EXPECT_FALSE(shown("Canvas/SpinWheelPanel/Card/SpinButton"));
    ASSERT_TRUE(tap("Canvas/SpinWheelPanel/Card/WatchToSpinButton"));
    ASSERT_NE(showing(), "");
    watchToTheEnd();
    EXPECT_TRUE(shown("Canvas/SpinWheelPanel/Card/SpinButton"));
    EXPECT_FALSE(shown("Canvas/SpinWheelPanel/Card/WatchToSpinButton"));
    EXPECT_FALSE(gm->watchVideoForSpinWheel);
}

// Closing a coins video early leaves watchVideoEarnCoinFromMainMenu set, as the first test shows.
// The next video is watched for a spin and must be credited to the spin, not to that older
// request.
TEST_F(VideoRewards, ACoinsVideoClosedEarlyDoesNotTakeTheNextVideoWatchedForASpin) {
    const int start = record->Coins;
    ASSERT_TRUE(tap("Canvas/MainPannel/Rewards/FreeCoinsButton"));
    ASSERT_TRUE(tap("Canvas/WatchVideoPanel/Card/WatchButton"));
    runSeconds(profileA.rewardedSeconds / 2);
    screen().closeFullScreen();
    runSeconds(1);
    ASSERT_TRUE(tap("Canvas/WatchVideoPanel/Card/CloseButton"));
    ASSERT_TRUE(tap("Canvas/MainPannel/Rewards/SpinWheelButton"));
    // Piece -1 pays nothing and opens no prize panel, so the video button can be tapped straight
    // away and the coins stay at start.
    engine->findByPath("Canvas/SpinWheelPanel")->getComponent<SpinWheelManager>()->OnSpinEnd({-1, "", 0});
    ASSERT_TRUE(tap("Canvas/SpinWheelPanel/Card/WatchToSpinButton"));
    ASSERT_NE(showing(), "");
    watchToTheEnd();
    EXPECT_TRUE(shown("Canvas/SpinWheelPanel/Card/SpinButton")) << "the spin the player watched for";
    EXPECT_EQ(record->Coins, start);
    EXPECT_FALSE(shown("Canvas/WatchVideoCongratulationPanel"));
}

} // namespace
} // namespace hbtest
