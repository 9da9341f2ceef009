// The real "Gameplay" scene behind its panels: a result panel takes the keyboard and scripted
// input away from the character, and a win with little time left ends on the complete panel,
// not on the time-out offer. Objects are found through the controllers' own references.
#include "support/dumps.h"
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using e2e::dumpedPosition;
using e2e::dumpOf;
using e2e::objectPath;
using e2e::runGame;
using e2e::TempDir;

constexpr const char* kInPlay = "wait-scene Gameplay 20\nwait 5\n"; // past any start cut-scene

struct Refs {
    std::string player, complete, watchVideo;
};

Refs probe(const TempDir& d) {
    const std::string file =
        d.write("probe.scenario", std::string(kInPlay) + "dump @GameplayHandler\ndump @UIManager\nquit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto gh = dumpOf(r.out, "@GameplayHandler");
    const auto ui = dumpOf(r.out, "@UIManager");
    return {objectPath(gh, "CurrentPlayer"), objectPath(ui, "LevelCompletePanel"),
            objectPath(ui, "WatchVideoPanel")};
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

double walked(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::hypot(b[0] - a[0], b[2] - a[2]);
}

TEST(GameplayPanels, BehindTheFailPanelHeldInputNoLongerMovesTheCharacter) {
    TempDir d;
    const Refs refs = probe(d);
    if (refs.player.empty()) GTEST_SKIP() << "the Gameplay scene has no player character yet";
    const std::string p = quoted(refs.player);
    const std::string file = d.write(
        "panel.scenario", std::string(kInPlay) + "dump " + p + "\nhold-axis Vertical 1 1\ndump " + p +
                              "\ncall @UIManager OpenLevelFail\nwait-frames 2\ndump " + p +
                              "\nhold-axis Vertical 1 1\nhold-key 304 0.5\npress-key 32\nwait 0.5\ndump " +
                              p + "\nquit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto a = dumpedPosition(r.out, refs.player, 0), b = dumpedPosition(r.out, refs.player, 1);
    const auto c = dumpedPosition(r.out, refs.player, 2), e = dumpedPosition(r.out, refs.player, 3);
    ASSERT_TRUE(a && b && c && e) << r.out;
    EXPECT_GT(walked(*a, *b), 0.5) << "in play the held axis walks the character";
    EXPECT_LT(walked(*c, *e), 0.01) << "behind the fail panel it stays put";
}

TEST(GameplayPanels, AWinWithLessTimeLeftThanItsCutSceneEndsOnTheCompletePanel) {
    TempDir d;
    const Refs refs = probe(d);
    ASSERT_FALSE(refs.complete.empty() || refs.watchVideo.empty()) << "the HUD's panels are not set";
    const std::string file =
        d.write("win.scenario", std::string(kInPlay) +
                                    "set @TimeHandler timeLeft 0.5\ncall @GameplayHandler PlayEndCutCam\n"
                                    "wait-until " +
                                    quoted(refs.complete) + " activeInHierarchy == true 60\nexpect " +
                                    quoted(refs.watchVideo) +
                                    " activeInHierarchy false\nexpect @TimeHandler check false\n"
                                    "expect @UIManager AlreadyWonOrLost true\nquit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

} // namespace
