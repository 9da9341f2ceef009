// Interaction on the real binary, through the input path only: in cat level 2 the cat walks
// (held axes) to the counter until the fish's reach volume shows the interact button; tapping it
// puts the fish in the cat's mouth and wins the level.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::runGame;
using e2e::TempDir;

// From the first level to cat level 2 by the HUD's restart, then past the objective box.
constexpr const char* kCatLevelTwo = R"(wait-scene Gameplay 40
wait 1
set @GameManager LevelSelected 2
call @UIManager RestartBtn
wait 1
wait-until @GameplayHandler CurrentLevel == 2 20
wait 5
tap HUDCanvas/GameplayObjectivePanel/Objectivepennel/SkipBtn
wait 0.5
)";

// Into the kitchen (west), north past the table, west along the counter to the fish.
constexpr const char* kWalkToTheFish = R"(hold-axis Vertical 1 2
hold-axis Horizontal 1 2.1
hold-axis Vertical 1 2.3
)";

TEST(Interaction, WalkingTheCatToTheFishShowsTheInteractButtonAndItsTapWinsCatLevelTwo) {
    TempDir d;
    const std::string script = std::string(kCatLevelTwo) +
                               "expect PlayerCanvas/Controls/InteractButton active false\n" + kWalkToTheFish +
                               "wait-until PlayerCanvas/Controls/InteractButton active == true 3\n"
                               "expect @UIManager AlreadyWonOrLost false\n"
                               "tap PlayerCanvas/Controls/InteractButton\n"
                               "expect Levels/CatMode/M0L2/Fish active false\n"
                               "expect Characters/Cat/Body/Head/Mouth/MouthFish active true\n"
                               "expect PlayerCanvas/Controls/InteractButton active false\n"
                               "wait-until HUDCanvas/LevelCompletePanel activeInHierarchy == true 10\n"
                               "expect @UIManager AlreadyWonOrLost true\n"
                               "quit\n";
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script",
                      d.write("fish.scenario", script)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Interaction, TheEKeyPressesTheShownInteractButtonLikeATap) {
    TempDir d;
    const std::string script = std::string(kCatLevelTwo) + "press-key 101\nwait-frames 2\n" +
                               "expect @UIManager AlreadyWonOrLost false\n" + kWalkToTheFish +
                               "wait-until PlayerCanvas/Controls/InteractButton active == true 3\n"
                               "press-key 101\nwait-frames 2\n"
                               "expect Characters/Cat/Body/Head/Mouth/MouthFish active true\n"
                               "wait-until HUDCanvas/LevelCompletePanel activeInHierarchy == true 10\n"
                               "quit\n";
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script",
                      d.write("key.scenario", script)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

} // namespace
