// The main menu's rewards on the real binary, by taps only: one spin of the wheel (the seed decides
// where it stops, the same way every run) and one daily claim, both kept over a restart.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using e2e::runGame;
using e2e::TempDir;
using Json = nlohmann::json;

Json storeDump(const TempDir& d) {
    auto r = runGame({"--store-dump", "--data-dir", d.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const Json dump = Json::parse(r.out, nullptr, false);
    return dump.is_object() ? dump : Json::object();
}

Json entry(const Json& dump, const char* key) {
    return dump.contains(key) ? Json::parse(dump[key].get<std::string>(), nullptr, false) : Json();
}

// Spins once and collects from PANEL, then claims the day's reward.
std::string spinAndClaim(int piece, const char* panel, const char* coins, const char* gems,
                         const char* coinsAfterClaim) {
    return std::string(R"(wait-frames 2
tap Canvas/MainPannel/Rewards/SpinWheelButton
wait 0.5
tap Canvas/SpinWheelPanel/Card/SpinButton
expect @SpinWheel spinning true
expect Canvas/SpinWheelPanel/Card/SpinButton/Label:Text text "Spinning"
wait 5
expect @SpinWheel spinning false
expect @SpinWheelManager CurrentIndex )") +
           std::to_string(piece) + "\nexpect Canvas/" + panel + R"( active true
expect Canvas/Coins/Amount:Text text ")" +
           coins + R"("
expect Canvas/Gems/Amount:Text text ")" +
           gems + R"("
expect Canvas/SpinWheelPanel/Card/SpinButton active false
expect Canvas/SpinWheelPanel/Card/WatchToSpinButton active true
wait 0.5
tap Canvas/)" +
           panel +
           R"(/Card/CollectButton
expect Canvas/MainPannel active true
tap Canvas/MainPannel/Rewards/DailyRewardButton
wait 0.5
expect Canvas/DailyRewardPanel/Card/Calendar/Day1/Today active true
tap Canvas/DailyRewardPanel/Card/ClaimButton
expect Canvas/DailyRewardPanel/Card/Calendar/RewardText:Text text "You got 100 Coins!"
expect Canvas/DailyRewardPanel/Card/Calendar/Day1/Claimed active true
expect Canvas/DailyRewardPanel/Card/ClaimButton:Button interactable false
expect Canvas/Coins/Amount:Text text ")" +
           coinsAfterClaim + R"("
quit
)";
}

TEST(Rewards, OneSpinAndOneDailyClaimByTapsArePaidAndKeptAndTheSeedDecidesThePiece) {
    struct Case {
        const char* seed;
        int piece;
        const char *panel, *coins, *gems, *afterClaim;
    };
    // What the shipped weights give for these seeds: piece 3 is 100 coins, piece 6 is 10 gems.
    const Case cases[] = {
        {"3", 3, "SpinWheelCongratulationGoldPanel", "100", "0", "200"},
        {"2", 6, "SpinWheelCongratulationGemPanel", "0", "10", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        for (int run = 0; run < 2; ++run) { // the same seed, the same piece
            TempDir d;
            const std::string file =
                d.write("rewards.scenario", spinAndClaim(c.piece, c.panel, c.coins, c.gems, c.afterClaim));
            auto r = runGame({"--headless", "--seed", c.seed, "--data-dir", d.path(), "--scene", "MainMenu",
                              "--script", file});
            ASSERT_EQ(r.exitCode, 0) << r.err;

            const Json dump = storeDump(d);
            const Json saved = entry(dump, "GameData");
            ASSERT_TRUE(saved.is_object()) << dump.dump();
            EXPECT_EQ(saved["Coins"].dump(), c.afterClaim);
            EXPECT_EQ(saved["Gems"].dump(), c.gems);
            EXPECT_EQ(entry(dump, "DailyReward")["Claimed"], 1);

            // A restart: day 1 stays claimed and the next is a day away.
            const std::string again = d.write("again.scenario", R"(wait-frames 2
tap Canvas/MainPannel/Rewards/DailyRewardButton
wait 0.5
expect Canvas/DailyRewardPanel/Card/Calendar/Day1/Claimed active true
expect Canvas/DailyRewardPanel/Card/Calendar/Day2/Today active false
expect Canvas/DailyRewardPanel/Card/ClaimButton:Button interactable false
expect Canvas/DailyRewardPanel/Card/Calendar/Status:Text text "Next reward in 24 h"
quit
)");
            auto second =
                runGame({"--headless", "--data-dir", d.path(), "--scene", "MainMenu", "--script", again});
            EXPECT_EQ(second.exitCode, 0) << second.err;
        }
    }
}

} // namespace
