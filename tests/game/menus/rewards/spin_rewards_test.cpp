// The spin wheel on the real main menu: what each piece pays and which panel it opens, a tapped
// spin landing where the seed and the weights say, the buttons' turn-taking, and the panels
// closing back to the main panel.
#include "menus/rewards/rewards_fixture.h"

#include "engine/app/application.h"

#include <random>

namespace hbtest {
namespace {

using rewards::spinPrize;

// Drives the spin wheel on the main menu and checks coins, gems, panels and buttons after a spin.
// A spin ends in one of two ways: a direct call to OnSpinEnd, which names the piece without
// turning the wheel, or a tap on the spin button followed by enough simulated time for the wheel
// to stop. SetUp has already opened the menu, and opening it again loads the scene anew, so
// objects are looked up by path at each use. Payments are measured against balances read just
// before the spin.
class SpinRewards : public MenuRewardsTest {
protected:
    void SetUp() override {
        MenuRewardsTest::SetUp();
        openMenu();
    }
    void openSpinPanel() {
        ASSERT_TRUE(tap("Canvas/MainPannel/Rewards/SpinWheelButton"));
        ASSERT_TRUE(shown("Canvas/SpinWheelPanel"));
        frames(20); // the panel's show animation
    }
    // Taps Spin and waits the wheel out.
    void tapSpin() {
        ASSERT_TRUE(tap(kSpinButton));
        ASSERT_TRUE(wheel()->spinning());
        // Half a second past spinDuration leaves room for the frames around the tap and the stop.
        runSeconds(wheel()->spinDuration + 0.5);
        ASSERT_FALSE(wheel()->spinning());
    }
    // Read from the live wheel in piece order, so an index picked from this list is also an index
    // into pieces.
    std::vector<float> weights() {
        std::vector<float> w;
        for (const hb::WheelPiece& p : wheel()->pieces)
            w.push_back(p.weight);
        return w;
    }
};

TEST_F(SpinRewards, EachPiecePaysItsPrizeOpensItsPanelAndHandsOverToTheVideoButton) {
    struct Case {
        int piece, coins, gems;
        const char* panel; // nullptr: none
    };
    const Case cases[] = {
        {0, 50, 0, kGoldPanel},  {1, 10, 0, kGoldPanel},  {2, 0, 50, kGemPanel}, {3, 100, 0, kGoldPanel},
        {4, 500, 0, kGoldPanel}, {5, 200, 0, kGoldPanel}, {6, 0, 10, kGemPanel}, {7, 0, 500, kGemPanel},
        {8, 0, 0, nullptr},      {-1, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        // The round before has swapped the spin button away and may have left a prize panel open,
        // so each case starts on a freshly loaded menu.
        openMenu();
        openSpinPanel();
        const int coins = data().Coins, gems = data().Gems;
        // The amount handed over is 0 even for pieces that pay, so the payment has to come from
        // the piece index: piece 4 must still add 500 coins.
        spinner()->OnSpinEnd({c.piece, "", 0});
        EXPECT_EQ(spinner()->CurrentIndex, c.piece);
        EXPECT_EQ(data().Coins - coins, c.coins);
        EXPECT_EQ(data().Gems - gems, c.gems);
        EXPECT_EQ(shown(kGoldPanel), c.panel == kGoldPanel);
        EXPECT_EQ(shown(kGemPanel), c.panel == kGemPanel);
        EXPECT_EQ(at("Canvas/Coins/Amount")->getComponent<hb::Text>()->text, std::to_string(data().Coins));
        EXPECT_EQ(at("Canvas/Gems/Amount")->getComponent<hb::Text>()->text, std::to_string(data().Gems));
        // Every spin, paying or not, gives the spin button's place to the video button.
        EXPECT_FALSE(shown(kSpinButton));
        EXPECT_TRUE(shown(kWatchToSpin));
    }
    // The two cases without a prize, 8 and -1, log this line once each.
    EXPECT_EQ(log.count("which has no prize; nothing is paid"), 2);
}

TEST_F(SpinRewards, ATappedSpinLandsOnThePieceTheSeedAndWeightsGiveAndPaysIt) {
    for (uint64_t seed : {0ull, 3ull, 11ull, 2024ull}) {
        SCOPED_TRACE(seed);
        openMenu();
        openSpinPanel();
        // A second generator with the same seed foretells the spin. This holds as long as the
        // wheel takes the first number drawn after seeding, so the seed is set once the panel is
        // open, right before the tap.
        std::mt19937_64 same(seed);
        const int want = hb::SpinWheel::pickPiece(weights(), same());
        hb::Random::seed(seed);
        const int coins = data().Coins, gems = data().Gems;
        ASSERT_TRUE(tap(kSpinButton));
        EXPECT_EQ(at(std::string(kSpinButton) + "/Label")->getComponent<hb::Text>()->text, "Spinning");
        EXPECT_FALSE(at(kSpinButton)->getComponent<hb::Button>()->interactable);
        EXPECT_EQ(data().Coins, coins) << "nothing is paid before the wheel stops";
        runSeconds(wheel()->spinDuration + 0.5);
        EXPECT_EQ(spinner()->CurrentIndex, want);
        EXPECT_EQ(wheel()->pieceAtPointer(), want);
        // The prize is dereferenced unchecked, so the scene's wheel must hold no weighted piece
        // outside the prize table.
        EXPECT_EQ(data().Coins - coins, spinPrize(want)->coins);
        EXPECT_EQ(data().Gems - gems, spinPrize(want)->gems);
        EXPECT_EQ(shown(kGemPanel), spinPrize(want)->gemPanel);
        EXPECT_EQ(shown(kGoldPanel), !spinPrize(want)->gemPanel);
        // The wheel shows the prize it pays.
        EXPECT_EQ(wheel()->pieces[size_t(want)].amount, spinPrize(want)->coins + spinPrize(want)->gems);
        EXPECT_TRUE(at(kSpinButton)->getComponent<hb::Button>()->interactable);
        EXPECT_EQ(at(std::string(kSpinButton) + "/Label")->getComponent<hb::Text>()->text, "Spin");
    }
}

TEST_F(SpinRewards, PieceSevenPaysItsGemsAndTheGemPanelClosesBackToTheMainPanel) {
    openSpinPanel();
    // With all other weights at 0, the pick is piece 7 whatever number is drawn.
    for (hb::WheelPiece& p : wheel()->pieces)
        p.weight = 0;
    wheel()->pieces[7].weight = 1;
    const int coins = data().Coins, gems = data().Gems;
    tapSpin();
    EXPECT_EQ(spinner()->CurrentIndex, 7);
    EXPECT_EQ(data().Gems - gems, 500);
    EXPECT_EQ(data().Coins, coins);
    ASSERT_TRUE(shown(kGemPanel));
    EXPECT_FALSE(shown(kGoldPanel));
    EXPECT_EQ(at(std::string(kGemPanel) + "/Card/Prize")->getComponent<hb::Text>()->text, "+500");
    frames(20);
    ASSERT_TRUE(tap(std::string(kGemPanel) + "/Card/CollectButton"));
    EXPECT_FALSE(shown(kGemPanel));
    EXPECT_FALSE(shown("Canvas/SpinWheelPanel"));
    EXPECT_TRUE(shown("Canvas/MainPannel"));
}

TEST_F(SpinRewards, APieceOutsideThePrizeTablePaysNothingAndOpensNoPanel) {
    openSpinPanel();
    for (hb::WheelPiece& p : wheel()->pieces)
        p.weight = 0;
    // The wheel has pieces 0 to 7, so the added one gets index 8, and as the sole piece with a
    // weight it must win.
    wheel()->pieces.push_back({"?", 0, 1, {}});
    const int coins = data().Coins, gems = data().Gems;
    tapSpin();
    EXPECT_EQ(spinner()->CurrentIndex, 8);
    EXPECT_EQ(data().Coins, coins);
    EXPECT_EQ(data().Gems, gems);
    EXPECT_FALSE(shown(kGoldPanel));
    EXPECT_FALSE(shown(kGemPanel));
    EXPECT_TRUE(shown(kWatchToSpin));
    EXPECT_TRUE(at(kSpinButton)->getComponent<hb::Button>()->interactable) << "ready for a paid-for spin";
}

} // namespace
} // namespace hbtest
