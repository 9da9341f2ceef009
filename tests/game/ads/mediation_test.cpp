// Ad mediation: the priority walks over the five sources, test mode, the per-screen switches
// of the game manager's placements, and app-open ads on return to the foreground.
#include "ads/ads_fixture.h"

#include "engine/app/application.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

namespace hbtest {
namespace {

using namespace std::chrono_literals;

TEST_F(AdsTest, InterstitialWalkTakesTheFirstTierWithAnAdThenNetworkB) {
    struct Case {
        std::vector<std::string> empty; // network A units that never fill
        const char* shows;              // unit in the ad's title
    };
    const Case cases[] = {
        {{}, "int-high"},
        {{"int-high"}, "int-med"},
        {{"int-high", "int-med"}, "int-low"},
        {{"int-high", "int-med", "int-low"}, "Network B ad (b-int)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        TearDown();
        SetUp();
        startAds([&] {
            for (const std::string& u : c.empty)
                sdkA().forceLoadResult(u, false);
        });
        ASSERT_TRUE(mm->NetworkAInitialized && mm->NetworkBInitialized);
        mm->ShowInterstitial(true);
        EXPECT_NE(showing().find(c.shows), std::string::npos) << showing();
        // Every empty tier that was asked starts exactly one new load.
        for (const std::string& u : c.empty)
            EXPECT_EQ(sdkA().loadsStarted(u), 2u) << u;
    }
}

TEST_F(AdsTest, ANetworkThatHasNotStartedIsSkippedWithoutBeingAsked) {
    profileB.initSeconds = 1000;
    data->PInt1 = 0;
    startAds();
    EXPECT_FALSE(mm->NetworkBInitialized);
    mm->ShowInterstitial(true);
    EXPECT_NE(showing().find("int-med"), std::string::npos) << showing(); // PInt2
    EXPECT_EQ(sdkB().loadsStarted("b-int"), 0u);
}

TEST_F(AdsTest, BeforeEitherNetworkStartedNothingShowsAndNothingLoads) {
    profileA.initSeconds = profileB.initSeconds = 1000;
    startAds();
    mm->ShowInterstitial(true);
    mm->ShowRewardedVideoMediation();
    mm->ShowBanner(true);
    EXPECT_EQ(showing(), "");
    EXPECT_EQ(screen().bannersShowing(), 0);
    for (const char* u : {"int-high", "int-med", "int-low", "rew-high"})
        EXPECT_EQ(sdkA().loadsStarted(u), 0u) << u;
}

TEST_F(AdsTest, AShownAdIsUsedUpUntilItsTierLoadsAgain) {
    startAds();
    mm->ShowInterstitial(true);
    ASSERT_NE(showing().find("int-high"), std::string::npos);
    screen().closeFullScreen();
    frames(2); // the close reaches the adapter, which starts the reload
    // While the high tier reloads, the next request goes to the medium tier.
    mm->ShowInterstitial(true);
    EXPECT_NE(showing().find("int-med"), std::string::npos) << showing();
    screen().closeFullScreen();
    runSeconds(1);
    mm->ShowInterstitial(true);
    EXPECT_NE(showing().find("int-high"), std::string::npos) << showing();
}

TEST_F(AdsTest, AnAdIsAnOverlayThePlayerClosesWithItsButton) {
    engine->module<hb::UiSystem>();
    startAds();
    mm->ShowInterstitial(true);
    frames(1);
    hb::SceneObject* close = engine->findByPath("AdOverlay/Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(hb::uiTap(*close));
    frames(1);
    EXPECT_EQ(showing(), "");
    EXPECT_EQ(log.count("Ad closed: Network A interstitial (int-high) (skipped)"), 1);
}

TEST_F(AdsTest, TestModeGivesNetworkAItsTestUnitsAndNetworkBTestMode) {
    data->isTesting = true;
    startAds();
    EXPECT_EQ(mm->High->InterstitialAdID, MonetizationManager::InterstitialTestID);
    EXPECT_EQ(mm->Low->BigBannerAdId, MonetizationManager::BannerTestID);
    EXPECT_EQ(mm->AppOpen->AppOpenAdId, MonetizationManager::AppOpenTestID);
    EXPECT_TRUE(sdkB().testMode());
    // Read once: switching it off later changes nothing already made.
    data->isTesting = false;
    mm->ShowRewardedVideoMediation();
    EXPECT_NE(showing().find(MonetizationManager::RewardedTestID), std::string::npos) << showing();
}

TEST_F(AdsTest, PlacementsPassTheirScreenSwitch) {
    data->LevelCompleteInt = false;
    data->MainSceneB = false;
    startAds();
    gm->LevelCompleteAd();
    EXPECT_EQ(showing(), "");
    gm->LevelFailAd();
    EXPECT_NE(showing(), "");
    screen().closeFullScreen();

    gm->MainMenuStart(); // banner switch off: nothing shows
    EXPECT_EQ(screen().bannersShowing(), 0);
    gm->PauseBigBanner(true); // big banner on, small banner off
    EXPECT_EQ(screen().bannersShowing(), 1);
    frames(1);
    gm->PauseBigBanner(false); // back to play: the play banner, no big banner
    EXPECT_EQ(screen().bannersShowing(), 1);
    EXPECT_TRUE(mm->High->bannerAd->visible());
    EXPECT_FALSE(mm->High->bigbannerAd->visible());

    data->RewardedVideo = false;
    gm->RewardedAd();
    EXPECT_EQ(showing(), "");
}

TEST_F(AdsTest, BannerWalksAndHiding) {
    data->PBanner1 = 0; // network B is not asked: it shows once started
    startAds();
    mm->ShowBanner(true);
    data->PBanner1 = 1;
    mm->ShowBanner(true); // showing one banner does not hide another
    EXPECT_EQ(screen().bannersShowing(), 2);
    mm->ShowBanner(false);
    EXPECT_EQ(screen().bannersShowing(), 0);

    data->PBBanner1 = data->PBBanner2 = data->PBBanner3 = 0; // network B has no big banner
    mm->ShowBigBanner(true);
    EXPECT_EQ(screen().bannersShowing(), 0);
}

TEST_F(AdsTest, BannerPositionsFollowEachNetworksNumbering) {
    struct Case {
        int index;
        networka::AdPosition a;
        networkb::BannerPosition b;
    };
    const Case cases[] = {
        {0, networka::AdPosition::TopLeft, networkb::BannerPosition::TopLeft},
        {1, networka::AdPosition::Top, networkb::BannerPosition::TopCenter},
        {4, networka::AdPosition::Bottom, networkb::BannerPosition::BottomCenter},
        {5, networka::AdPosition::BottomRight, networkb::BannerPosition::BottomRight},
        {7, networka::AdPosition::Bottom, networkb::BannerPosition::TopLeft},
        {-1, networka::AdPosition::Bottom, networkb::BannerPosition::TopLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TearDown();
        SetUp();
        startAds([&] { mm->BannerPos = c.index; });
        EXPECT_EQ(mm->High->BannerAdPositions, c.a);
        EXPECT_EQ(mm->networkB->bannerPosition, c.b);
        EXPECT_EQ(sdkB().bannerPosition(), c.b);
    }
}

// App-open ads -----------------------------------------------------------------------------------

class AppOpenTest : public AdsTest {
protected:
    void TearDown() override {
        hb::Application::notifyForeground(true);
        AdsTest::TearDown();
    }
    // The player leaves the game and comes back.
    void backToForeground() {
        hb::Application::notifyForeground(false);
        hb::Application::notifyForeground(true);
        frames(3); // the notification crosses network A's thread and comes back
    }
};

TEST_F(AppOpenTest, ReturningToTheForegroundShowsAFreshAppOpenAdOnce) {
    startAds();
    backToForeground();
    EXPECT_NE(showing().find("app-open"), std::string::npos) << showing();
    const size_t loads = sdkA().loadsStarted("app-open");
    backToForeground(); // while it shows: nothing
    EXPECT_EQ(sdkA().loadsStarted("app-open"), loads);
    EXPECT_EQ(log.count("cannot show"), 0);
    screen().closeFullScreen();
    frames(2);
    EXPECT_EQ(sdkA().loadsStarted("app-open"), loads + 1); // a new one after the dismissal
}

TEST_F(AppOpenTest, TheSwitchAndTheFourHourFreshness) {
    struct Case {
        bool appOpen;
        std::chrono::minutes age;
        bool shows;
    };
    const Case cases[] = {{false, 0min, false}, {true, 239min, true}, {true, 240min, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age.count());
        TearDown();
        SetUp();
        data->AppOpen = c.appOpen;
        startAds();
        sdkA().advanceClock(c.age);
        backToForeground();
        EXPECT_EQ(showing().find("app-open") != std::string::npos, c.shows) << showing();
    }
    // The stale ad was dropped and a fresh one asked for; the next return shows that one.
    EXPECT_EQ(sdkA().loadsStarted("app-open"), 2u);
    runSeconds(1);
    backToForeground();
    EXPECT_NE(showing().find("app-open"), std::string::npos);
}

TEST_F(AppOpenTest, TheHookWorksWithoutAWindow) {
    startAds();
    mm->OnAppStateChanged(networka::AppState::Background);
    EXPECT_EQ(showing(), "");
    mm->OnAppStateChanged(networka::AppState::Foreground);
    EXPECT_NE(showing().find("app-open"), std::string::npos);
}

} // namespace
} // namespace hbtest
