// The real "Gameplay" scene behind its panels: a result panel takes the keyboard and scripted
// input away from the character, a win with little time left ends on the complete panel, not
// on the time-out offer, and the skip button of a start cut-scene starts play. Objects are
// found through the controllers' own references.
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

// Scene paths of the objects the tests act on. A path is empty when the controller's reference is
// not set, which each test checks before it builds a script from it.
struct Refs {
    std::string player, complete, watchVideo;
};

// A script is written out in full before its run starts, so the paths must come from an earlier
// run. That run uses the test's own data folder, so the run after it starts from whatever this one
// saved.
Refs probe(const TempDir& d) {
    const std::string file =
        d.write("probe.scenario", std::string(kInPlay) + "dump @GameplayHandler\ndump @UIManager\nquit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto gh = dumpOf(r.out, "@GameplayHandler");
    const auto ui = dumpOf(r.out, "@UIManager");
    // The order must match the fields of Refs: all three are strings, so a swap would compile and
    // quietly test the wrong panel.
    return {objectPath(gh, "CurrentPlayer"), objectPath(ui, "LevelCompletePanel"),
            objectPath(ui, "WatchVideoPanel")};
}

// Used for paths placed in script steps. Looking a dump up by its path takes the bare form, so the
// tests keep both. Quotes inside a path are not escaped.
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Distance over the ground, from x and z alone, so settling or falling does not count as walking.
// From (0, 0, 0) to (3, 9, 4) it gives 5.
double walked(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::hypot(b[0] - a[0], b[2] - a[2]);
}

// The character's position is dumped four times, before and after holding the same axis, first in
// play and then behind the panel. The first pair is the control: without it, a character that
// never moves at all would pass.
TEST(GameplayPanels, BehindTheFailPanelHeldInputNoLongerMovesTheCharacter) {
    TempDir d;
    const Refs refs = probe(d);
    if (refs.player.empty()) GTEST_SKIP() << "the Gameplay scene has no player character yet";
    const std::string p = quoted(refs.player);
    // The two frames after OpenLevelFail let the panel take hold before the third dump, so
    // movement left over from play is not counted against it. The second half presses keys as well
    // as the axis, since both kinds of input must be ignored.
    const std::string file = d.write(
        "panel.scenario", std::string(kInPlay) + "dump " + p + "\nhold-axis Vertical 1 1\nwait 1\ndump " + p +
                              "\ncall @UIManager OpenLevelFail\nwait-frames 2\ndump " + p +
                              "\nhold-axis Vertical 1 1\nhold-key 304 0.5\npress-key 32\nwait 1\ndump " + p +
                              "\nquit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The last argument counts the dumps of this object from 0, in script order: 0 and 1 are from
    // play, 2 and 3 from behind the panel.
    const auto a = dumpedPosition(r.out, refs.player, 0), b = dumpedPosition(r.out, refs.player, 1);
    const auto c = dumpedPosition(r.out, refs.player, 2), e = dumpedPosition(r.out, refs.player, 3);
    // The positions are dereferenced below, so a missing dump has to end the test here.
    ASSERT_TRUE(a && b && c && e) << r.out;
    EXPECT_GT(walked(*a, *b), 0.5) << "in play the held axis walks the character";
    EXPECT_LT(walked(*c, *e), 0.01) << "behind the fail panel it stays put";
}

// The clock is set to half a second and the end cut-scene is started at once. Had the countdown
// gone on during the cut-scene, it would have run out and opened the video offer, so that panel
// must be hidden and the timer's check off once the complete panel shows.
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

// Maid Mode's first level opens with a cut-scene.
constexpr const char* kMaidLevelZero = "wait-frames 1\nset @GameManager ModeSelected 1\n"
                                       "call @GameManager ChangeScene Gameplay\nwait-scene Gameplay 20\n"
                                       "wait-frames 2\n";

// The UI manager's and the level controller's dumps at the start of Maid Mode's first level.
struct MaidLevelZero {
    // The whole result is kept so that the tests can check the exit code and print the log before
    // they rely on the dumps.
    e2e::RunResult run;
    nlohmann::json ui, gameplay;
};

// No scene is given on the command line: the script sets the mode first and changes to Gameplay
// afterwards, so the scene starts in Maid Mode. The exit code is not checked here; each caller
// must do that before using the dumps.
MaidLevelZero probeMaidLevelZero(const TempDir& d) {
    const std::string file = d.write("probe.scenario", std::string(kMaidLevelZero) +
                                                           "dump @UIManager\ndump @GameplayHandler\nquit\n");
    // The run fills the first member and the dumps start empty, because they can only be read from
    // the output of the finished run.
    MaidLevelZero p{runGame({"--headless", "--data-dir", d.path(), "--script", file}), {}, {}};
    p.ui = dumpOf(p.run.out, "@UIManager");
    p.gameplay = dumpOf(p.run.out, "@GameplayHandler");
    return p;
}

TEST(GameplayPanels, TheSkipButtonStartsPlayAtOnce) {
    TempDir d;
    const MaidLevelZero pr = probeMaidLevelZero(d);
    ASSERT_EQ(pr.run.exitCode, 0) << pr.run.err;
    const std::string skip = objectPath(pr.ui, "SkipCutCamButton");
    const auto& gh = pr.gameplay;
    const std::string timer = objectPath(gh, "TimeHandler");
    // Both indexes count from 0: mode 1 is Maid Mode and level 0 its first level. The dump is read
    // through a const reference, where nlohmann's operator[] does not add missing keys, so they
    // must be there; that is why the exit code is asserted first.
    const std::string cut = objectPath(gh["modes"][1]["levels"][0], "StartCutCam");
    if (cut.empty()) GTEST_SKIP() << "Maid Mode's first level has no start cut-scene";
    ASSERT_FALSE(skip.empty() || timer.empty());

    // The timer stands for play having started. It is checked as hidden before the tap, so that
    // finding it shown two frames later can be put down to the skip button and not to a level that
    // was already running.
    const std::string file =
        d.write("skip.scenario", std::string(kMaidLevelZero) + "expect " + quoted(timer) +
                                     " activeInHierarchy false\n"
                                     "tap " +
                                     quoted(skip) + "\nwait-frames 2\nexpect " + quoted(timer) +
                                     " activeInHierarchy true\nexpect " + quoted(skip) +
                                     " activeInHierarchy false\nexpect " + quoted(cut) +
                                     " activeInHierarchy false\nquit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

// While the start cut-scene plays, the play HUD (counters, timer, objective, buttons) is gone
// and only the letterbox bars and the skip button show; skipping brings the HUD back.
TEST(GameplayPanels, TheHudStepsAsideForTheStartCutScene) {
    TempDir d;
    const MaidLevelZero pr = probeMaidLevelZero(d);
    ASSERT_EQ(pr.run.exitCode, 0) << pr.run.err;
    const auto& ui = pr.ui;
    // Skip button and bars belong to the cut-scene, coin counter and objective panel to play. The
    // test expects the two groups to be shown in turn, never together.
    const std::string skip = objectPath(ui, "SkipCutCamButton"), bars = objectPath(ui, "CutSceneBars");
    const std::string coins = objectPath(ui, "CoinText"),
                      objective = objectPath(ui, "GameplayObjectivePanel");
    const std::string cut = objectPath(pr.gameplay["modes"][1]["levels"][0], "StartCutCam");
    if (cut.empty()) GTEST_SKIP() << "Maid Mode's first level has no start cut-scene";
    ASSERT_FALSE(skip.empty() || bars.empty() || coins.empty() || objective.empty()) << pr.run.out;

    // Builds one script line that checks whether the object at a path is shown; the path is quoted
    // here, so callers pass it bare.
    auto expectShown = [](const std::string& path, bool on) {
        return "expect " + quoted(path) + " activeInHierarchy " + (on ? "true" : "false") + "\n";
    };
    // The first five checks run while the cut-scene is on, the last three after the tap. The
    // cut-scene itself is checked first: if it had already ended, the other results would say
    // nothing about the HUD stepping aside.
    const std::string file =
        d.write("cut.scenario", std::string(kMaidLevelZero) + "wait-frames 2\n" + expectShown(cut, true) +
                                    expectShown(coins, false) + expectShown(objective, false) +
                                    expectShown(bars, true) + expectShown(skip, true) + "tap " +
                                    quoted(skip) + "\nwait-frames 2\n" + expectShown(coins, true) +
                                    expectShown(objective, true) + expectShown(bars, false) + "quit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

} // namespace
