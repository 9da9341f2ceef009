// The first-run tutorial played from boot with the player's inputs only, and the path guide of a
// level, on the real binary.
#include "support/dumps.h"
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using e2e::runGame;
using e2e::TempDir;

// Walk to the ring, jump, through the opened gate up onto the coffee table, the cheese, the
// trap, then run until the bar drains; the main menu follows 8 s after the congratulation.
const char* kPlayThrough = R"(wait-scene MainMenuTutorial 15
wait-until Cat active == true 10
hold-axis Vertical 1 1.5
wait 1.8
expect @TutorialHandler ControllsIndex 1
expect TutorialCanvas/Progress/Badge0/Cover active false
expect PlayerCanvas/Controls/JumpButton active true
expect PlayerCanvas/Controls/Joystick active false
expect Exercises/BabyGate active false
press-key 32
wait 1.5
expect @TutorialHandler ControllsIndex 2
expect PlayerCanvas/Controls/Joystick active true
hold-axis Horizontal 1 3.4
wait 2.7
press-key 32
wait 1.5
expect @TutorialHandler ControllsIndex 3
expect Exercises/Cheese active true
expect Exercises/MouseTrap active true
hold-axis Vertical 1 0.8
wait 1
hold-axis Horizontal 1 1.6
wait 1.8
expect PlayerCanvas/Controls/InteractButton active true
press-key 101
wait 0.5
expect @TutorialHandler ControllsIndex 4
expect @TutorialHandler BlackImageIndex 4
hold-axis Horizontal -1 2.9
wait 3.1
expect TutorialCanvas/DropButton active true
press-key 113
wait 0.5
expect @TutorialHandler ControllsIndex 5
expect TutorialCanvas/DropButton active false
hold-axis Vertical 1 3
press-key 304
wait 3
expect TutorialCanvas/Congratulations active true
expect PlayerCanvas:Canvas enabled false
wait-scene MainMenu 9
expect @GameManager IsTutorial false
quit
)";

TEST(Tutorial, AFreshStartPlaysThroughTheTutorialToTheMainMenuAndTheNextStartSkipsIt) {
    TempDir d;
    const std::string file = d.write("tutorial.scenario", kPlayThrough);
    auto first = runGame({"--headless", "--data-dir", d.path(), "--script", file});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(e2e::lastLoadedScene(first.err), "MainMenu");
    EXPECT_EQ(first.err.find("is missing from the scene"), std::string::npos) << first.err;

    auto second = runGame({"--headless", "--data-dir", d.path(), "--seconds", "12"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(e2e::lastLoadedScene(second.err), "MainMenu");
    EXPECT_EQ(second.err.find("Loaded scene 'MainMenuTutorial'"), std::string::npos);
}

TEST(Tutorial, TheSkipButtonDuringTheIntroLeavesForTheMainMenu) {
    TempDir d;
    const std::string file = d.write("skip.scenario", R"(wait-scene MainMenuTutorial 15
wait 0.5
expect Cat active false
tap TutorialCanvas/SkipBtn
wait-scene MainMenu 2
quit
)");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Tutorial, TheMainMenusTutorialButtonOpensItAgain) {
    TempDir d;
    const std::string file = d.write("again.scenario", R"(wait-frames 2
tap Canvas/MainPannel/TutorialButton
wait-scene MainMenuTutorial 2
expect @GameManager IsTutorial true
wait-until Cat active == true 10
expect @TutorialHandler ControllsIndex 0
quit
)");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "MainMenu", "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// Cat level 2 starts in the hallway; its first task's target is the marker in the kitchen.
TEST(Guidance, TheGuideWalksToTheCurrentTasksTargetAndVanishes) {
    TempDir d;
    const std::string file = d.write("guide.scenario", R"(wait-scene Gameplay 40
wait 5
tap HUDCanvas/GameplayObjectivePanel/Objectivepennel/SkipBtn
wait 0.5
expect-absent Guide
dump Levels/CatMode/M0L2/Tasks/Task0/Marker
tap HUDCanvas/GuideButton
wait-frames 2
dump Guide
expect Guide:DestinationFinder canDestroy false
wait-until Guide:DestinationFinder canDestroy == true 10
dump Guide
wait 5.2
expect-absent Guide
quit
)");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--level", "0:2", "--script", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto target = e2e::dumpedPosition(r.out, "Levels/CatMode/M0L2/Tasks/Task0/Marker", 0);
    const auto start = e2e::dumpedPosition(r.out, "Guide", 0);
    const auto end = e2e::dumpedPosition(r.out, "Guide", 1);
    ASSERT_TRUE(target && start && end) << r.out;
    // One metre in front of the cat (at 11.3, 14.55, facing west, in the hallway), then within a
    // metre of the kitchen marker, on the other side of the kitchen door.
    EXPECT_NEAR((*start)[0], 10.3, 0.2);
    EXPECT_NEAR((*start)[2], 14.55, 0.2);
    EXPECT_LT((*target)[0], 9) << "the target is in the kitchen";
    EXPECT_LT(std::hypot((*end)[0] - (*target)[0], (*end)[2] - (*target)[2]), 1.0);
}

} // namespace
