// The gameplay HUD: counters, the level reward, the result panels, pause, the countdown and
// its extra-time offer, the hint shop.
#include "gameplay/gameplay_fixture.h"

#include "engine/ui/rect_transform.h"

#include <cmath>

namespace hbtest {
namespace {

using Hud = GameplayTest;

// A reference that is not set reads as an empty string, so a missing label fails the comparison
// with its expected text instead of crashing the run.
std::string textOf(const hb::Ref<hb::Text>& t) {
    return t ? t->text : "";
}

TEST(Countdown, TheTimeIsRoundedOnceThenSplitAndNeverNegative) {
    // Rounding comes before the split into minutes and seconds: 59.6 becomes 60 and then "01:00",
    // where splitting first could give "00:60". Halves go up, so 125.5 becomes 126 and reads
    // "02:06", while 125.4 stays at 125. A negative or NaN time reads as zero.
    const std::pair<float, const char*> cases[] = {
        {180, "03:00"}, {179.99f, "03:00"}, {59.6f, "01:00"},  {59.4f, "00:59"}, {61, "01:01"},
        {90, "01:30"},  {125.4f, "02:05"},  {125.5f, "02:06"}, {0.4f, "00:00"},  {0.5f, "00:01"},
        {600, "10:00"}, {-0.5f, "00:00"},   {-60, "00:00"},    {NAN, "00:00"},
    };
    for (auto [s, text] : cases)
        EXPECT_EQ(formatCountdown(s), text) << s;
}

TEST_F(Hud, CountersShowTheLevelsTakingsUntilABalanceIsShown) {
    // Balances other than zero let the test tell the two kinds of display apart. The coin label
    // starts at 0 although 500 are owned, and two single gems read as 2 while the record goes from
    // 7 to 9. AddCoins_Gems then puts the balances on the labels: 500 + 50 = 550 and 9 + 50 = 59.
    data->Coins = 500;
    data->Gems = 7;
    play();
    EXPECT_EQ(textOf(ui->CoinText), "0");
    ui->AddTempCoins_Gems(0, 1);
    ui->AddTempCoins_Gems(0, 1);
    EXPECT_EQ(textOf(ui->GemText), "2");
    EXPECT_EQ(data->Gems, 9) << "added to the record at once";
    ui->AddCoins_Gems(50, 50);
    EXPECT_EQ(textOf(ui->CoinText), "550");
    EXPECT_EQ(textOf(ui->GemText), "59");
}

// One purchase attempt. shownAfter says whether the bought hint is on screen afterwards, and
// balanceAfter is the coins left.
struct HintCase {
    int balance;
    int price;
    bool shownAfter;
    int balanceAfter;
};
class HintPurchase : public GameplayTest, public ::testing::WithParamInterface<HintCase> {};

// The balance must exceed the price strictly: 100 coins do not buy a hint for 100, while 101 do
// and leave 1. A refused purchase takes nothing and shows no hint.
TEST_P(HintPurchase, NeedsMoreCoinsThanThePrice) {
    const HintCase c = GetParam();
    data->Coins = c.balance;
    play();
    ui->OpenHintPanel();
    ui->PurcahseHint(c.price);
    EXPECT_EQ(shown("Hud/ShowHintPanel"), c.shownAfter);
    EXPECT_EQ(data->Coins, c.balanceAfter);
}
INSTANTIATE_TEST_SUITE_P(Balances, HintPurchase,
                         ::testing::Values(HintCase{100, 100, false, 100}, HintCase{101, 100, true, 1},
                                           HintCase{0, 100, false, 0}));

TEST_F(Hud, TheLevelRewardComesAfterTheWinsSaveAndUnlocksTheNextLevel) {
    data->Coins = 1000;
    data->FirstTimePlayingGame = true;
    play();
    ui->OpenLevelComplete();
    EXPECT_EQ(data->M0LevelCompleted, 1);
    // The reward is random from 300 to 499, so the balance and the label are checked against the
    // drawn value rather than a fixed number.
    EXPECT_GE(ui->randomWinningCoins, 300);
    EXPECT_LT(ui->randomWinningCoins, 500);
    EXPECT_EQ(data->Coins, 1000 + ui->randomWinningCoins);
    EXPECT_EQ(textOf(ui->WinCoinText), std::to_string(ui->randomWinningCoins));
    EXPECT_FALSE(data->FirstTimePlayingGame);
    EXPECT_TRUE(shown("Hud/LevelCompletePanel"));
    EXPECT_FALSE(shown("PlayerCanvas"));
    EXPECT_FALSE(shown("Hud/ObjectivePanel"));
}

// The "+N" waits, hidden, while an interstitial covers the win, and flies once the ad is closed.
TEST_F(Hud, TheCoinFlyInWaitsForTheFullScreenAdToClose) {
    play();
    // The fly-in text is made beside the win label, under the same parent, and handed to the HUD
    // before the win so that the panel has something to animate.
    hb::SceneObject* fly = engine->createObject("CoinFlyIn", ui->WinCoinText->object().parent());
    fly->addComponent<hb::RectTransform>();
    hb::Text* flyText = fly->addComponent<hb::Text>();
    ui->CoinFlyIn = fly;
    bool adUp = true;
    AdPlacementHooks hooks;
    // The address of adUp serves as the key under which the hooks are removed again.
    // FullScreenShowing also captures adUp by reference, so the hooks must be taken out before
    // this function returns, or the manager would keep a callback into a dead local.
    hooks.owner = &adUp;
    hooks.ShowInterstitial = [](bool) {};
    hooks.ShowRewardedVideoMediation = [] {};
    hooks.ShowBanner = [](bool) {};
    hooks.HideBanner = [] {};
    hooks.ShowBigBanner = [](bool) {};
    hooks.HideBigBanner = [] {};
    hooks.FullScreenShowing = [&adUp] { return adUp; };
    GameManager::installAdHooks(hooks);

    ui->OpenLevelComplete();
    bool seenUnderTheAd = false;
    for (int i = 0; i < 180; ++i) { // 3 s, longer than the whole fly-in
        frames(1);
        // The result is gathered over all 180 frames, since a single look at the end would miss a
        // fly-in that had already played and hidden itself.
        seenUnderTheAd |= fly->activeSelf();
    }
    EXPECT_FALSE(seenUnderTheAd);
    adUp = false;
    bool flew = false;
    // The loop stops at the first frame in which the text is active, so its content is read during
    // the flight.
    for (int i = 0; i < 60 && !flew; ++i) {
        frames(1);
        flew = fly->activeSelf();
    }
    EXPECT_TRUE(flew) << "within a second of the ad closing";
    EXPECT_EQ(flyText->text, "+" + std::to_string(ui->randomWinningCoins));
    GameManager::removeAdHooks(&adUp);
}

TEST_F(Hud, EachDoubleCoinsPayoutAddsTheRewardAgainAndDoublesIt) {
    data->Coins = 0;
    play();
    ui->OpenLevelComplete();
    // The random reward and the balance it produced are both replaced, which makes the sums exact.
    // The first payout adds 300 to 300 and raises the reward to 600; the second adds that 600 and
    // raises it to 1200.
    ui->randomWinningCoins = 300; // a known reward
    data->Coins = 300;
    ui->WatchVideoDoubleCoins();
    // The flag records what the video was watched for. The manager's dispatch reads it to pick the
    // payout and clears it, so the next video is not taken for a coin doubling.
    EXPECT_TRUE(gm->DoubleCoinsRewardAd);
    gm->OnWatchVideoReward(); // the payout goes through the manager's dispatch
    EXPECT_FALSE(gm->DoubleCoinsRewardAd);
    EXPECT_EQ(data->Coins, 600);
    EXPECT_EQ(textOf(ui->WinCoinText), "600");
    ui->OnWatchVideoDoubleCoinsSuccess();
    EXPECT_EQ(data->Coins, 1200);
    EXPECT_EQ(textOf(ui->WinCoinText), "1200");
}

// A finished level and the path of the button that must be gone on its result panel.
struct NextButtonCase {
    int mode;
    int level;
    const char* hidden; // "" when both stay
};
class LastLevel : public GameplayTest, public ::testing::WithParamInterface<NextButtonCase> {};

// Both buttons are checked in each case. The crossed cases, level 4 in mode 0 and level 19 in mode
// 1, hide neither, which shows that the mode and the level decide together.
TEST_P(LastLevel, HidesTheNextButtonOfItsMode) {
    const NextButtonCase c = GetParam();
    play(c.mode, c.level);
    ui->OpenLevelComplete();
    for (const char* path :
         {"Hud/LevelCompletePanel/CatButtons/CatButton5", "Hud/LevelCompletePanel/MaidButton5"})
        EXPECT_EQ(obj(path)->activeSelf(), std::string_view(c.hidden) != path) << path;
}
INSTANTIATE_TEST_SUITE_P(Levels, LastLevel,
                         ::testing::Values(NextButtonCase{0, 19,
                                                          "Hud/LevelCompletePanel/CatButtons/CatButton5"},
                                           NextButtonCase{1, 4, "Hud/LevelCompletePanel/MaidButton5"},
                                           NextButtonCase{0, 4, ""}, NextButtonCase{1, 19, ""}));

TEST_F(Hud, PauseCrawlsAndResumeRestoresFullSpeed) {
    play();
    ui->PauseBtn();
    EXPECT_FLOAT_EQ(timeScale(), 0.0001f);
    EXPECT_TRUE(shown("Hud/PausePanel"));
    EXPECT_FALSE(shown("PlayerCanvas"));
    TimeHandler::instance->timeLeft = 1; // small, so a paused frame's step is not lost to rounding
    runSeconds(1);
    // One second of frames at a scale of 0.0001 takes only 0.0001 s off the countdown: the pause
    // slows the game and does not stop it.
    EXPECT_NEAR(TimeHandler::instance->timeLeft, 1 - 0.0001f, 2e-6);
    ui->ResumeBtn();
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FALSE(shown("Hud/PausePanel"));
    EXPECT_TRUE(shown("PlayerCanvas"));
    // The canvas object and its Canvas component are separate switches, and the controls need both
    // on to be seen.
    EXPECT_TRUE(obj("PlayerCanvas")->getComponent<hb::Canvas>()->enabled());
}

TEST_F(Hud, TheFirstTimeOutOffersExtraTimeAndTheSecondFails) {
    play();
    TimeHandler* timer = TimeHandler::instance.get();
    ASSERT_NE(timer, nullptr);
    EXPECT_FLOAT_EQ(timer->timeLeft, 90 - 1.0f / 60) << "the level's limit, counting from the first frame";
    // Half a second is left and 0.6 s are played, so the time runs out inside this call. The timer
    // then stops with check false, holds timeLeft at exactly 0, and counts the used offer in live.
    timer->timeLeft = 0.5f;
    runSeconds(0.6);
    EXPECT_FALSE(timer->check);
    EXPECT_EQ(timer->live, 1);
    EXPECT_FLOAT_EQ(timer->timeLeft, 0);
    EXPECT_TRUE(shown("Hud/WatchVideoPanel"));
    EXPECT_FLOAT_EQ(timeScale(), 0.0001f);
    EXPECT_FALSE(shown("Hud/LevelFailed"));

    // No coin doubling is pending and the hint panel is closed, so the same dispatch gives time
    // here: the timer restarts with 40 s. As live is already 1, running out again leads straight
    // to the fail panel.
    gm->OnWatchVideoReward(); // the video paid out: extra time
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FALSE(shown("Hud/WatchVideoPanel"));
    EXPECT_TRUE(timer->check);
    EXPECT_FLOAT_EQ(timer->timeLeft, 40);
    runSeconds(40.1);
    EXPECT_TRUE(shown("Hud/LevelFailed"));
    EXPECT_FALSE(shown("Hud/WatchVideoPanel")) << "no second offer";
    EXPECT_FLOAT_EQ(timeScale(), 1);
}

TEST_F(Hud, NoThanksFailsTheLevel) {
    play();
    // 0.01 s is less than one frame of 1/60 s, so the offer is up within the two frames.
    TimeHandler::instance->timeLeft = 0.01f;
    frames(2);
    ASSERT_TRUE(shown("Hud/WatchVideoPanel"));
    ui->NoThanks();
    EXPECT_FALSE(shown("Hud/WatchVideoPanel"));
    EXPECT_TRUE(shown("Hud/LevelFailed"));
    // The offer had slowed the game to a crawl, so declining has to restore full speed as well as
    // open the fail panel.
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FALSE(obj("PlayerCanvas")->activeSelf());
}

TEST_F(Hud, TheCountdownTextIsWrittenBeforeTheTimeOutTest) {
    play();
    // One frame takes off the added 1/60 s and leaves 59.6, which rounds to "01:00". The second
    // value, 1/120 s, is less than a frame, so the text and the time-out fall in the same frame.
    TimeHandler::instance->timeLeft = 59.6f + 1.0f / 60;
    frames(1);
    EXPECT_EQ(textOf(ui->TimeText), "01:00");
    TimeHandler::instance->timeLeft = 1.0f / 120;
    frames(1);
    EXPECT_EQ(textOf(ui->TimeText), "00:00") << "the last frame's text stays at the time-out";
}

TEST_F(Hud, AVideoPayoutWithTheHintPanelOpenPaysCoinsAndGemsInsteadOfTime) {
    data->Coins = 10;
    data->Gems = 1;
    play();
    ui->OpenHintPanel();
    ui->OpenShopPanel();
    // The time is read after the panels are open, so the comparison covers the payout alone. An
    // open hint panel turns the payout into 50 coins and 50 gems: 10 becomes 60 and 1 becomes 51.
    const float left = TimeHandler::instance->timeLeft;
    gm->OnWatchVideoReward();
    EXPECT_EQ(data->Coins, 60);
    EXPECT_EQ(data->Gems, 51);
    EXPECT_FALSE(shown("Hud/HintPanel"));
    EXPECT_FALSE(shown("Hud/ShopPanel"));
    EXPECT_FLOAT_EQ(TimeHandler::instance->timeLeft, left) << "no extra time";
    EXPECT_FLOAT_EQ(timeScale(), 1);
}

TEST_F(Hud, BeingCaughtFailsAfterTheDelay) {
    play();
    ui->OpenLevelFail(3.0f);
    runSeconds(2.9);
    EXPECT_FALSE(shown("Hud/LevelFailed"));
    runSeconds(0.2);
    EXPECT_TRUE(shown("Hud/LevelFailed"));
}

TEST_F(Hud, NextLevelAndRestartReloadTheGameplayScene) {
    play(0, 2);
    // The pause before the button press makes the restored time scale visible; without it the
    // check for 1 would pass trivially.
    gm->isGamePaused(true);
    ui->NextBtn();
    EXPECT_EQ(gm->LevelSelected, 3);
    EXPECT_FLOAT_EQ(timeScale(), 1);
    frames(1);
    EXPECT_EQ(sceneName(), "Gameplay");
}

TEST_F(Hud, InstructionButtonsSwapThePanelAndItsButton) {
    play();
    ui->SkipBtnFun();
    EXPECT_TRUE(shown("Hud/InfoBtn"));
    EXPECT_FALSE(shown("Hud/Objectivepennel"));
    ui->InstructionBtnFun();
    EXPECT_FALSE(shown("Hud/InfoBtn"));
    EXPECT_TRUE(shown("Hud/Objectivepennel"));
    // The pickable appears 2 s after the player. Without this wait it would still be hidden, and
    // the last check would prove nothing about InteracableItems.
    runSeconds(2.1);
    ui->InteracableItems();
    EXPECT_FALSE(shown("Hud/ActiveItems"));
    EXPECT_TRUE(shown("Hud/DeActiveItem"));
    EXPECT_FALSE(shown("Level0/Remote"));
}

} // namespace
} // namespace hbtest
