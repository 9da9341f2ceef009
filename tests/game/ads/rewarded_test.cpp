// Rewarded videos pay through the game manager's dispatch: once for a video watched to the end,
// never for one closed early, never twice, and never into a screen that is gone.
#include "ads/ads_fixture.h"

#include <gtest/gtest.h>

namespace hbtest {
namespace {

class RewardedTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        hud = engine->createObject("Hud");
        hud->addComponent<GameplayUiStub>();
    }
    // The whole video and the close after it.
    void watchToTheEnd() { runSeconds(profileA.rewardedSeconds + profileA.autoCloseSeconds + 0.5); }
    hb::SceneObject* hud = nullptr;
};

TEST_F(RewardedTest, AWatchedVideoPaysItsScreenOnceAndAClosedOneNothing) {
    struct Case {
        const char* name;
        int PRew1;        // which source plays it
        bool doubleCoins; // the level-complete panel asked
        bool closeEarly;  // the player closes it half-way
        int wantWatch, wantDouble;
    };
    const Case cases[] = {
        {"network A, extra time", 1, false, false, 1, 0},  {"network A, double coins", 1, true, false, 0, 1},
        {"network A, closed early", 1, false, true, 0, 0}, {"network B, extra time", 0, false, false, 1, 0},
        {"network B, skipped", 0, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        data->PRew1 = c.PRew1;
        startAds();
        gm->DoubleCoinsRewardAd = c.doubleCoins;
        gm->RewardedAd();
        ASSERT_NE(showing(), "");
        if (c.closeEarly) {
            runSeconds(profileA.rewardedSeconds / 2);
            screen().closeFullScreen();
        }
        watchToTheEnd();
        EXPECT_EQ(showing(), "");
        EXPECT_EQ(GameplayUiStub::watchVideo, c.wantWatch);
        EXPECT_EQ(GameplayUiStub::doubleCoins, c.wantDouble);
        // A flag is cleared by its payout only.
        EXPECT_EQ(gm->DoubleCoinsRewardAd, c.doubleCoins && c.wantDouble == 0);
    }
}

TEST_F(RewardedTest, ALateSecondCompletionPaysNothing) {
    data->PRew1 = 0;
    startAds();
    gm->RewardedAd();
    watchToTheEnd();
    ASSERT_EQ(GameplayUiStub::watchVideo, 1);
    mm->networkB->OnNetworkBShowComplete(mm->networkB->RewardedPlacementId,
                                         networkb::ShowCompletionState::Completed);
    EXPECT_EQ(GameplayUiStub::watchVideo, 1);
}

TEST_F(RewardedTest, AVideoEndingAfterItsScreenWentPaysNoOneAndTheNextOneWorks) {
    startAds();
    gm->RewardedAd();
    hb::destroy(hud); // the level is left while the video plays
    watchToTheEnd();
    EXPECT_EQ(GameplayUiStub::watchVideo, 0);
    EXPECT_GE(log.count("no loaded screen took the reward"), 1);
    // The tier reloaded after the close; the next video plays and pays its new screen.
    engine->createObject("Hud2")->addComponent<GameplayUiStub>();
    runSeconds(1);
    gm->RewardedAd();
    watchToTheEnd();
    EXPECT_EQ(GameplayUiStub::watchVideo, 1);
}

TEST_F(RewardedTest, TheGameGoingAwayMidVideoTouchesNothingDestroyed) {
    startAds();
    gm->RewardedAd();
    runSeconds(profileA.rewardedSeconds - 0.1);
    // The reward event is in flight on network A's thread when everything is torn down.
    engine.reset();
    engine = std::make_unique<hb::Engine>();
    frames(5);
    EXPECT_EQ(GameplayUiStub::watchVideo, 0);
}

} // namespace
} // namespace hbtest
