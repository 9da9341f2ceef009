// Level play on the real binary and the real "Gameplay" scene: a won level's reward and unlock,
// the countdown's extra-time offer and its second time-out, pause and resume.
// Panels are found through the HUD's own references (dump @UIManager), so the tests follow the
// scene's layout. The time scale is read off the level timer: with the countdown at 1 s, 60
// frames take 0.0001 s off while paused and a full second otherwise.
#include "support/dumps.h"
#include "support/run_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

namespace {

using e2e::dumpOf;
using e2e::objectPath;
using e2e::runGame;
using e2e::TempDir;
using Json = nlohmann::json;

Json storedGameData(const TempDir& d) {
    auto r = runGame({"--store-dump", "--data-dir", d.path()});
    Json dump = Json::parse(r.out, nullptr, false);
    if (!dump.is_object() || !dump.contains("GameData") || !dump["GameData"].is_string()) return Json();
    return Json::parse(dump["GameData"].get<std::string>(), nullptr, false);
}

struct Hud {
    std::string complete, failed, watchVideo, pause, timer;
    int catLevel0Tasks = 0;
};

// One short run that reads the HUD's panels and the first cat level's task count.
Hud probe(const TempDir& d) {
    const std::string file = d.write("probe.scenario", "wait-scene Gameplay 20\nwait-frames 2\n"
                                                       "dump @UIManager\ndump @GameplayHandler\nquit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    Hud h;
    const Json ui = dumpOf(r.out, "@UIManager");
    h.complete = objectPath(ui, "LevelCompletePanel");
    h.failed = objectPath(ui, "LevelFailed");
    h.watchVideo = objectPath(ui, "WatchVideoPanel");
    h.pause = objectPath(ui, "PausePanel");
    const Json gh = dumpOf(r.out, "@GameplayHandler");
    h.timer = objectPath(gh, "TimeHandler");
    if (gh.is_object() && gh.contains("modes") && !gh["modes"].empty() && !gh["modes"][0]["levels"].empty())
        h.catLevel0Tasks = int(gh["modes"][0]["levels"][0]["TasksDescription"].size());
    return h;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Waits until the level is in play: the timer is shown (after any start cut-scene) and started.
std::string untilPlay(const Hud& h) {
    return "wait-scene Gameplay 20\nwait-until " + quoted(h.timer) +
           " activeInHierarchy == true 60\nwait-frames 2\n";
}

// Steps that check the time scale through the countdown, then put the timer back as it was.
std::string timeScaleIs(double scale, bool timerWasRunning) {
    const double left = 1 - scale * 60.0 / 60; // one second of frames at SCALE
    std::string s = "set @TimeHandler timeLeft 1\nset @TimeHandler check true\nwait-frames 60\n";
    s += "expect @TimeHandler timeLeft ~ " + std::to_string(left) + (scale < 0.5 ? " 0.00002\n" : " 0.05\n");
    if (!timerWasRunning) s += "set @TimeHandler check false\nset @TimeHandler timeLeft 0\n";
    return s;
}

TEST(GameplayLevel, AllTasksOfCatLevelZeroWinTheLevelUnlockTheNextAndPayTheReward) {
    TempDir d;
    const Hud hud = probe(d);
    ASSERT_FALSE(hud.complete.empty() || hud.timer.empty()) << "LevelCompletePanel or TimeHandler is not set";
    ASSERT_GT(hud.catLevel0Tasks, 0);
    const Json before = storedGameData(d);
    ASSERT_TRUE(before.is_object());

    std::string script = untilPlay(hud);
    for (int k = 0; k < hud.catLevel0Tasks; ++k)
        script += "call @GameplayHandler OnNextCheckpoint 0\n";
    // (a level script may advance tasks of its own as well)
    script += "expect @GameplayHandler CurrentCheckPoint >= " + std::to_string(hud.catLevel0Tasks) + "\n";
    script += "wait-until " + quoted(hud.complete) + " activeInHierarchy == true 60\n";
    script += "expect @UIManager AlreadyWonOrLost true\n";
    script += "expect @UIManager randomWinningCoins >= 300\nexpect @UIManager randomWinningCoins < 500\n";
    script += "expect @GameplayHandler LevelCompleteOrFail true\nquit\n";
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script",
                      d.write("win.scenario", script)});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const Json after = storedGameData(d);
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(after.value("M0LevelCompleted", -1), before.value("M0LevelCompleted", 0) + 1);
    const int gained = after.value("Coins", 0) - before.value("Coins", 0);
    EXPECT_GE(gained, 300);
    EXPECT_LE(gained, 499);
}

TEST(GameplayLevel, TheFirstTimeOutOffersAVideoAndNoThanksFails) {
    TempDir d;
    const Hud hud = probe(d);
    ASSERT_FALSE(hud.watchVideo.empty() || hud.failed.empty()) << "the HUD's panels are not set";
    ASSERT_FALSE(hud.timer.empty()) << "GameplayHandler.TimeHandler is not set";
    std::string script = untilPlay(hud) + "set @TimeHandler timeLeft 0.5\nwait-real 1\n";
    script += "expect " + quoted(hud.watchVideo) + " activeInHierarchy true\n";
    script += "expect @TimeHandler live 1\nexpect @TimeHandler check false\nexpect @TimeHandler timeLeft 0\n";
    script += "expect " + quoted(hud.failed) + " activeInHierarchy false\n";
    script += timeScaleIs(0.0001, false);
    script += "call @UIManager NoThanks\n";
    script += "expect " + quoted(hud.failed) + " activeInHierarchy true\n";
    script += "expect " + quoted(hud.watchVideo) + " activeInHierarchy false\nquit\n";
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script",
                      d.write("timeout.scenario", script)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(GameplayLevel, ASecondTimeOutAfterExtraTimeFailsWithoutASecondOffer) {
    TempDir d;
    const Hud hud = probe(d);
    ASSERT_FALSE(hud.watchVideo.empty() || hud.failed.empty()) << "the HUD's panels are not set";
    ASSERT_FALSE(hud.timer.empty()) << "GameplayHandler.TimeHandler is not set";
    std::string script = untilPlay(hud) + "set @TimeHandler timeLeft 0.5\nwait-real 1\n";
    script += "expect " + quoted(hud.watchVideo) + " activeInHierarchy true\n";
    // The rewarded video pays out: 40 s more at full speed.
    script += "call @GameManager OnWatchVideoReward\n";
    script += "expect @TimeHandler timeLeft 40\nexpect @TimeHandler check true\n";
    script += "expect " + quoted(hud.watchVideo) + " activeInHierarchy false\n";
    script += "set @TimeHandler timeLeft 0.5\nwait-real 1\n";
    script += "expect " + quoted(hud.failed) + " activeInHierarchy true\n";
    script += "expect " + quoted(hud.watchVideo) + " activeInHierarchy false\n";
    script += "expect @TimeHandler check false\nquit\n";
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script",
                      d.write("second.scenario", script)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(GameplayLevel, PauseCrawlsAtATenThousandthAndResumeRunsAtFullSpeed) {
    TempDir d;
    const Hud hud = probe(d);
    ASSERT_FALSE(hud.pause.empty() || hud.timer.empty()) << "PausePanel or TimeHandler is not set";
    std::string script = untilPlay(hud) + "call @UIManager PauseBtn\n";
    script += "expect " + quoted(hud.pause) + " activeInHierarchy true\n";
    script += "wait-frames 1\n"; // the frame of the press was already timed at full speed
    script += timeScaleIs(0.0001, true);
    script += "call @UIManager ResumeBtn\n";
    script += "expect " + quoted(hud.pause) + " activeInHierarchy false\n";
    script += "set @TimeHandler timeLeft 10\nwait-frames 60\nexpect @TimeHandler timeLeft ~ 9 0.05\nquit\n";
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script",
                      d.write("pause.scenario", script)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

} // namespace
