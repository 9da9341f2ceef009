// Scenarios on the real binary: bad steps, the first frame, writes into the shared game data
// and a screenshot step with nothing rendered.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::runGame;
using e2e::TempDir;

e2e::RunResult runScript(const TempDir& d, const std::string& script) {
    return runGame({"--headless", "--data-dir", d.path(), "--script", d.write("s.scenario", script)});
}

TEST(ScenarioRunner, BadStepsNameTheirLineAndExitOne) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string steps[] = {
        "expect @GameManager Gdata.HatUnlock.99999999999999999999 true",
        "wait-frames 1e300",
        "expect @GameManager Gdata.Coins " + deep,
    };
    for (const std::string& step : steps) {
        SCOPED_TRACE(step.substr(0, 60));
        TempDir d;
        auto r = runScript(d, "log start\n" + step + "\nquit\n");
        EXPECT_EQ(r.exitCode, 1) << r.err.substr(0, 2000);
        EXPECT_NE(r.err.find("s.scenario:2: step '"), std::string::npos) << r.err.substr(0, 2000);
    }
}

// The first step already sees the stored save, not the content's starting values; a write into
// the game data reaches every holder of the shared record and the save made at quit.
TEST(ScenarioRunner, FirstStepsSeeTheSaveAndSetWritesIntoTheSharedRecord) {
    TempDir d;
    ASSERT_EQ(runGame({"--store-set", R"(GameData={"Coins":1234})", "--data-dir", d.path()}).exitCode, 0);
    auto r = runScript(d, "expect @GameManager Gdata.Coins 1234\n"
                          "set @GameManager Gdata.Coins 300\n"
                          "expect @PersistentDataManager GData.Coins 300\n"
                          "quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto dump = runGame({"--store-dump", "--data-dir", d.path()});
    EXPECT_NE(dump.out.find(R"(\"Coins\":300)"), std::string::npos) << dump.out;
}

TEST(ScenarioRunner, AScreenshotStepOfAHeadlessRunIsSkippedWithANote) {
    TempDir d;
    auto r = runScript(d, "screenshot " + d.path() + "/shot.png\nexpect @Time timeScale 1\nquit\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("skipped: nothing is rendered"), std::string::npos) << r.err;
}

} // namespace
