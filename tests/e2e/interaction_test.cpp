// Interaction on the real binary, through the input path: in cat level 2 the cat walks (held
// axes) to the counter until the fish's reach volume shows the interact button; tapping it (or E)
// puts the fish in the cat's mouth and wins the level. In cat level 10 the wooden box goes
// through the window. Caught by the owner, the cat takes its caught pose and the level fails.
#include "support/run_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

namespace {

using e2e::runGame;
using e2e::TempDir;

// From the first level to cat LEVEL by the HUD's restart, then past the objective box.
std::string catLevel(int level) {
    const std::string n = std::to_string(level);
    return "wait-scene Gameplay 40\nwait 1\nset @GameManager LevelSelected " + n +
           "\ncall @UIManager RestartBtn\nwait 1\nwait-until @GameplayHandler CurrentLevel == " + n +
           " 20\nwait 5\ntap HUDCanvas/GameplayObjectivePanel/Objectivepennel/SkipBtn\nwait 0.5\n";
}

// Into the kitchen (west), north past the table, west along the counter to the fish.
constexpr const char* kWalkToTheFish = R"(hold-axis Vertical 1 2
wait 2
hold-axis Horizontal 1 2.1
wait 2.1
hold-axis Vertical 1 2.3
wait 2.3
)";

// Runs SCRIPT on the Gameplay scene headless; the run and its output.
e2e::RunResult play(const TempDir& d, const std::string& script) {
    return runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script",
                    d.write("play.scenario", script)});
}

// How the player presses the interact button: a tap on it, or the E key (gamepad X). EARLY is
// the same press before anything is in reach (a hidden button cannot be tapped at all).
struct Press {
    const char* name;
    const char* step;
    const char* early;
};

class PickUpTheFish : public ::testing::TestWithParam<Press> {};

TEST_P(PickUpTheFish, WalkingTheCatToTheFishShowsTheInteractButtonAndThePressWinsCatLevelTwo) {
    TempDir d;
    const std::string press = GetParam().step;
    const std::string script = catLevel(2) + "expect PlayerCanvas/Controls/InteractButton active false\n" +
                               GetParam().early +
                               "wait-frames 2\nexpect @UIManager AlreadyWonOrLost false\n" + kWalkToTheFish +
                               "wait-until PlayerCanvas/Controls/InteractButton active == true 3\n"
                               "expect @UIManager AlreadyWonOrLost false\n" +
                               press +
                               "wait-frames 2\n"
                               "expect Levels/CatMode/M0L2/Fish active false\n"
                               "expect Characters/Cat/Body/Head/Mouth/MouthFish active true\n"
                               "expect PlayerCanvas/Controls/InteractButton active false\n"
                               "wait-until HUDCanvas/LevelCompletePanel activeInHierarchy == true 10\n"
                               "expect @UIManager AlreadyWonOrLost true\n"
                               "quit\n";
    auto r = play(d, script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Interaction, PickUpTheFish,
                         ::testing::Values(Press{"Tap", "tap PlayerCanvas/Controls/InteractButton\n", ""},
                                           Press{"EKey", "press-key 101\n", "press-key 101\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The dumped world height of the object at PATH, or a large number when it is not in OUT.
double heightIn(const std::string& out, const std::string& path) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("target", "") == path && j.contains("position"))
            return j["position"][1].get<double>();
    }
    return 1e9;
}

TEST(Interaction, ABoxLaunchedAtTheWindowShattersItAndThePanesFallOnTheirOwnBodies) {
    TempDir d;
    const std::string script = catLevel(10) +
                               "hold-axis Vertical 1 0.6\nwait 0.6\n"
                               "wait-until PlayerCanvas/Controls/InteractButton active == true 3\n"
                               "expect Levels/CatMode/M0L10/WoodenBox:Rigidbody isKinematic true\n"
                               "tap PlayerCanvas/Controls/InteractButton\n"
                               "wait 0.6\n"
                               "expect World/House/Walls/WindowGlass active false\n"
                               "expect BrokenWindow active true\n"
                               "expect BrokenWindow/Pane4:Rigidbody isKinematic false\n"
                               "wait 1.5\n"
                               "dump BrokenWindow/Pane4\n"
                               "expect @GameplayHandler LevelCompleteOrFail true\n"
                               "quit\n";
    auto r = play(d, script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(heightIn(r.out, "BrokenWindow/Pane4"), 1.0) << "the upper pane started at 1.7 m";
}

TEST(Interaction, CaughtByTheOwnerTheCatShowsItsCaughtPoseAndTheLevelFails) {
    TempDir d;
    auto r = play(d, "wait-scene Gameplay 40\nwait 6\n"
                     "expect Characters/Cat/Body active true\n"
                     "call Characters/HouseOwner:mypatrol Attack\n"
                     "wait 1.5\n" // the dummy catches 1.1 s into the attack
                     "expect Characters/Cat/Body active false\n"
                     "expect Characters/Cat/Caught active true\n"
                     "expect Characters/Cat/CatchSparks active true\n"
                     "expect @GameplayHandler LevelCompleteOrFail true\n"
                     "wait-until HUDCanvas/LevelFailed activeInHierarchy == true 6\n"
                     "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

} // namespace
