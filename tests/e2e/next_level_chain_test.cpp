// The next-level road on the real binary: from each level's complete panel the next-level button
// leads to the mode's following level, the progress counter opens one level per win, the last
// level's panel has no next button, and the level screen then shows every level of the mode
// open. Each level is won at once through the HUD (this is the road between levels, not a
// walkthrough); the next button is tapped through the real pointer path.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::runGame;
using e2e::TempDir;

struct Mode {
    int number, levels;
    const char* nextButton; // the mode's next-level button on the complete panel
    const char* counter;    // its progress counter in the save record
    const char* levelList;  // its list on the level screen
};

constexpr Mode kCat{0, 20, "HUDCanvas/LevelCompletePanel/Card/NextBtn", "M0LevelCompleted", "CatLevels"};
constexpr Mode kMaid{1, 5, "HUDCanvas/LevelCompletePanel/MaidNextBtn", "M1LevelCompleted", "MaidLevels"};

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Plays level N of the mode from its start to its complete panel, then leaves by the next button.
std::string oneLevel(const Mode& m, int n) {
    const std::string level = std::to_string(n), next = quoted(m.nextButton);
    std::string s = "wait-until @GameplayHandler CurrentLevel == " + level + " 60\n";
    s += "wait-until TimeHandler activeInHierarchy == true 60\n"; // past the start cut-scene
    s += "expect @GameplayHandler CurrentMode " + std::to_string(m.number) + "\n";
    s += "expect @GameManager Gdata." + std::string(m.counter) + " " + level + "\n";
    s += "call @UIManager OpenLevelComplete\n";
    s += "wait-until HUDCanvas/LevelCompletePanel activeInHierarchy == true 10\n";
    s += "expect @GameManager Gdata." + std::string(m.counter) + " " + std::to_string(n + 1) + "\n";
    if (n + 1 < m.levels) {
        // The panel's show animation ends with the interstitial placement: a full-screen ad
        // covers the panel until it closes itself.
        s += "wait-real 8\n";
        s += "expect " + next + " activeInHierarchy true\n";
        s += "tap " + next + "\n";
    } else {
        s += "expect " + next + " activeInHierarchy false\n";
    }
    return s;
}

std::string chain(const Mode& m) {
    std::string s = "wait-scene Gameplay 40\n";
    for (int n = 0; n < m.levels; ++n)
        s += oneLevel(m, n);
    // Every level of the mode is open on the level screen now; none of the other mode's.
    const std::string list = std::string("Canvas/") + m.levelList + "/Viewport/Content/Level";
    s += "call @GameManager ChangeScene LevelSelection\nwait-scene LevelSelection 20\nwait-frames 2\n";
    for (int n = 1; n <= m.levels; ++n)
        s += "expect " + list + std::to_string(n) + "/Lock active false\n";
    s += "expect @LevelSelectionHandler length " + std::to_string(m.levels) + "\nquit\n";
    return s;
}

void playChain(const Mode& m) {
    TempDir d;
    const std::string file = d.write("chain.scenario", chain(m));
    auto r = runGame(
        {"--headless", "--data-dir", d.path(), "--level", std::to_string(m.number) + ":0", "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(NextLevelChain, MaidModesNextButtonLeadsThroughItsFiveLevelsOpeningOneAtATime) {
    playChain(kMaid);
}

TEST(NextLevelChain, CatModesNextButtonLeadsThroughItsTwentyLevelsOpeningOneAtATime) {
    playChain(kCat);
}

} // namespace
