// The Gameplay scene on the real binary: it loads clean, its level catalogue is whole, and the
// first cat level can be played to its complete panel by advancing the tasks.
#include "support/run_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

namespace {

using e2e::runGame;
using e2e::TempDir;
using Json = nlohmann::json;

// Every "[error]" line of a log, joined (empty when there is none).
std::string errorLines(const std::string& log) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("[error]") != std::string::npos) out += line + "\n";
    // Returning the lines themselves, not a flag, lets a comparison with "" print the offending
    // log lines when it fails.
    return out;
}

TEST(GameplayScene, LoadsHeadlessWithoutAnErrorLine) {
    TempDir d;
    // The 60-frame limit ends the run, so no script with a quit is needed. The new data directory
    // keeps saves from other tests out of the start.
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--frames", "60"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(e2e::lastLoadedScene(r.err), "Gameplay") << r.err;
    EXPECT_EQ(errorLines(r.err), "");
}

// The level data comes from the running game: the script dumps the handler as JSON on standard
// output, and the checks walk the modes and levels found there.
TEST(GameplayScene, CatalogueHoldsEveryLevelOfBothModes) {
    TempDir d;
    const std::string script = d.write("dump.scenario", "wait-scene Gameplay 20\n"
                                                        "wait-frames 2\n"
                                                        "dump @GameplayHandler\n"
                                                        "quit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", script});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Json dump;
    std::istringstream in(r.out);
    // Lines that do not start with "{" are skipped, and the last one that does wins. With
    // exceptions off, malformed JSON becomes a discarded value, which the is_object check turns
    // into a failure that shows the output.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{", 0) == 0) dump = Json::parse(line, nullptr, false);
    ASSERT_TRUE(dump.is_object()) << r.out;
    const Json& modes = dump["fields"]["modes"];
    // Fatal, because the next lines index modes 0 and 1. A missing "fields" or "modes" key yields
    // null, whose size is 0, so that case stops here too.
    ASSERT_EQ(modes.size(), 2u);
    // Levels count from 0, so sizes 20 and 5 make 19 and 4 the last indexes, the ones the
    // last-level test below selects.
    EXPECT_EQ(modes[0]["levels"].size(), 20u);
    EXPECT_EQ(modes[1]["levels"].size(), 5u);
    for (size_t m = 0; m < modes.size(); ++m)
        for (size_t l = 0; l < modes[m]["levels"].size(); ++l) {
            const Json& lv = modes[m]["levels"][l];
            SCOPED_TRACE("mode " + std::to_string(m) + " level " + std::to_string(l));
            // A level without a Time reads as 0 and fails the lower bound; exactly 90 and exactly
            // 240 pass.
            const double t = lv.value("Time", 0.0);
            EXPECT_GE(t, 90.0);
            EXPECT_LE(t, 240.0);
            EXPECT_FALSE(lv["TasksDescription"].empty());
            EXPECT_FALSE(lv["LevelHandler"].is_null());
            EXPECT_FALSE(lv["PlayerPos"].is_null());
            if (l <= 2) { // the complete levels: one content group and one guidance target per task
                EXPECT_EQ(lv["TaskswiseThings"].size(), lv["TasksDescription"].size());
                EXPECT_EQ(lv["DestinationTarget"].size(), lv["TasksDescription"].size());
                EXPECT_FALSE(lv["EnemyWayPoints"].empty());
            }
        }
    EXPECT_EQ(errorLines(r.err), "");
}

TEST(GameplayScene, FirstCatLevelPlaysThroughToTheCompletePanel) {
    TempDir d;
    // With two lead-ins skipped, play starts at checkpoint 2, which is why Task1 must be off and
    // Task2 on. Three OnNextCheckpoint calls then stand in for doing the tasks, and the wait
    // leaves time for the panel to open.
    const std::string script = d.write(
        "win.scenario", "wait-scene Gameplay 20\n"
                        "wait-frames 5\n"
                        "expect Characters/Cat active true\n"
                        // The level's script has locked the doors and skipped the two lead-ins.
                        "expect @GameplayHandler CurrentCheckPoint == 2\n"
                        "expect @Door Locked true\n"
                        "expect Levels/CatMode/M0L0/Tasks/Task1 active false\n"
                        "expect Levels/CatMode/M0L0/Tasks/Task2 activeInHierarchy true\n"
                        "expect HUDCanvas/GameplayObjectivePanel/Objectivepennel/ObjectiveText:Text text "
                        "\"Knock the cushion off the sofa!\"\n"
                        "call @GameplayHandler OnNextCheckpoint 0\n"
                        "call @GameplayHandler OnNextCheckpoint 0.5\n"
                        "call @GameplayHandler OnNextCheckpoint 0.5\n"
                        "wait-until HUDCanvas/LevelCompletePanel active == true 15\n"
                        "expect HUDCanvas/LevelCompletePanel/Card/NextBtn active true\n"
                        "quit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", script});
    // Not fatal, so the log's error lines are still reported when the script fails.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(errorLines(r.err), "");
}

// The code hides child 5 of the complete panel (maid mode) or of its first child (cat mode) at
// each mode's last level: those children must be that mode's next-level button.
TEST(GameplayScene, LastLevelOfEachModeLosesItsNextLevelButton) {
    TempDir d;
    // The next button is checked before and after OpenLevelComplete, which shows that this call
    // hides it and that it was not off from the start. Both reloads go from Gameplay to Gameplay,
    // so the script lets a few frames pass before wait-scene, as the scene being left has the same
    // name. In the maid half the cat button is already off before the panel opens, and MaidNextBtn
    // is the one that must change.
    const std::string script =
        d.write("last.scenario", "wait-scene Gameplay 20\n"
                                 "set @GameManager LevelSelected 19\n"
                                 "call @GameManager ChangeScene Gameplay\n"
                                 "wait-frames 3\n"
                                 "wait-scene Gameplay 20\n"
                                 "wait 1\n"
                                 "expect HUDCanvas/LevelCompletePanel/Card/NextBtn active true\n"
                                 "call @UIManager OpenLevelComplete\n"
                                 "expect HUDCanvas/LevelCompletePanel/Card/NextBtn active false\n"
                                 "set @GameManager ModeSelected 1\n"
                                 "set @GameManager LevelSelected 4\n"
                                 "call @GameManager ChangeScene Gameplay\n"
                                 "wait-frames 3\n"
                                 "wait-scene Gameplay 20\n"
                                 "wait 1\n"
                                 "expect HUDCanvas/LevelCompletePanel/MaidNextBtn active true\n"
                                 "expect HUDCanvas/LevelCompletePanel/Card/NextBtn active false\n"
                                 "call @UIManager OpenLevelComplete\n"
                                 "expect HUDCanvas/LevelCompletePanel/MaidNextBtn active false\n"
                                 "quit\n");
    auto r = runGame({"--headless", "--data-dir", d.path(), "--scene", "Gameplay", "--script", script});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

} // namespace
