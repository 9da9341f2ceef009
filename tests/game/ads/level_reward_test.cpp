// A rewarded video in a level, through the real HUD: the time-out's offer of extra time is paid
// once by a watched video and not at all by one closed early.
#include "ads/ads_fixture.h"
#include "gameplay/gameplay_fixture.h"

#include <gtest/gtest.h>

namespace hbtest {
namespace {

class LevelReward : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        auto data = std::make_shared<MonetizationData>();
        gm->MData = data;
        hb::SceneObject* o = engine->createObject("Ads");
        o->setActive(false);
        addAdService(*o, data, profile, profile);
        o->setActive(true);
    }
    // Runs the level into its time-out, which offers the video.
    void runOutOfTime() {
        play();
        runSeconds(1); // the networks start and load
        TimeHandler::instance->timeLeft = 0.5f;
        runSeconds(0.6);
        ASSERT_TRUE(shown("Hud/WatchVideoPanel"));
    }
    adsim::AdScreen& screen() { return adsim::AdScreen::get(); }
    SimulatedNetworkProfile profile = quickAdProfile();
};

TEST_F(LevelReward, AWatchedVideoGivesTheExtraTimeOnce) {
    runOutOfTime();
    ui->WatchVideo();
    ASSERT_TRUE(screen().fullScreenShowing());
    // The video plays while the level is paused: ads run on real time.
    runSeconds(profile.rewardedSeconds + profile.autoCloseSeconds + 0.2);
    EXPECT_FALSE(screen().fullScreenShowing());
    EXPECT_FALSE(shown("Hud/WatchVideoPanel"));
    EXPECT_FLOAT_EQ(timeScale(), 1);
    const float left = TimeHandler::instance->timeLeft;
    EXPECT_GT(left, 39.0f);
    EXPECT_LE(left, 40.0f);
    runSeconds(1);
    EXPECT_NEAR(TimeHandler::instance->timeLeft, left - 1, 0.05) << "paid once, not again";
}

TEST_F(LevelReward, AVideoClosedEarlyGivesNothing) {
    runOutOfTime();
    ui->WatchVideo();
    runSeconds(profile.rewardedSeconds / 2);
    screen().closeFullScreen();
    runSeconds(profile.rewardedSeconds);
    EXPECT_TRUE(shown("Hud/WatchVideoPanel"));
    EXPECT_FLOAT_EQ(TimeHandler::instance->timeLeft, 0);
}

} // namespace
} // namespace hbtest
