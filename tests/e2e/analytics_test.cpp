// Analytics on the real binary: starting, winning (then Replay) and losing cat level 2 write
// each level event once, with the mode's name and the level number counted from 1, to the event
// log in the data folder; with --analytics the same events reach a collector.
#include "support/run_game.h"

#include "../game/analytics/collector_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using e2e::runGame;
using e2e::TempDir;

const std::string kWalkthrough = std::string(HB_SOURCE_DIR) + "/tests/levels/m0l2_win.scenario";

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The level events of the event log (those with a mode text), as "status text".
std::vector<std::string> levelEvents(const TempDir& d) {
    std::vector<std::string> out;
    std::istringstream in(slurp(d.path() + "/analytics/events.jsonl"));
    for (std::string line; std::getline(in, line);) {
        const auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object() || !e.contains("progression") || e["progression"].size() != 2) continue;
        out.push_back(e["status"].get<std::string>() + " " + e["progression"][0].get<std::string>() + " / " +
                      e["progression"][1].get<std::string>());
    }
    return out;
}

// The win walkthrough, then a second (after the panel's animation ends) and the panel's Replay,
// which starts the level again.
std::string winThenReplay() {
    std::string s = slurp(kWalkthrough);
    const size_t quit = s.rfind("quit");
    EXPECT_NE(quit, std::string::npos) << kWalkthrough << " ends with quit";
    s.resize(quit);
    // The level-complete interstitial covers the panel until it closes itself (5 s and 2 s).
    return s + "wait-real 8\ntap HUDCanvas/LevelCompletePanel/Card/RestartBtn\nwait 6\nquit\n";
}

TEST(Analytics, StartingAndWinningALevelWriteEachEventOnceAndReplayIsOneMoreStart) {
    TempDir d;
    auto r = runGame({"--headless", "--data-dir", d.path(), "--level", "0:2", "--script",
                      d.write("win.scenario", winThenReplay())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(levelEvents(d), (std::vector<std::string>{"start Cat Mode / GameplayStartWithLevel3",
                                                        "complete Cat Mode / Level3Completed",
                                                        "start Cat Mode / GameplayStartWithLevel3"}));
}

TEST(Analytics, LosingALevelWritesItsFailureOnce) {
    TempDir d;
    const std::string script =
        "wait-scene Gameplay 40\nwait 5\n"
        "tap HUDCanvas/GameplayObjectivePanel/Objectivepennel/SkipBtn\nwait 1\n"
        "set @TimeHandler timeLeft 0.5\nwait-real 1\n"
        "tap HUDCanvas/WatchVideoPanel/Card/NoThanksBtn\n"
        "wait-until HUDCanvas/LevelFailed activeInHierarchy == true 10\nwait-real 1\nquit\n";
    auto r = runGame({"--headless", "--data-dir", d.path(), "--level", "0:2", "--script",
                      d.write("lose.scenario", script)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(levelEvents(d), (std::vector<std::string>{"start Cat Mode / GameplayStartWithLevel3",
                                                        "fail Cat Mode / Level3Failed"}));
}

TEST(Analytics, WithACollectorTheEventsReachItToo) {
    hbtest::CollectorServer collector;
    ASSERT_TRUE(collector.start());
    TempDir d;
    auto r = runGame({"--headless", "--data-dir", d.path(), "--level", "0:2", "--analytics", collector.url(),
                      "--script", d.write("win.scenario", winThenReplay())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // What the run could not send before it quit waits in the outbox for the next run. A batch
    // the collector took while the quitting run gave up waiting for its answer is in both places:
    // delivery is at least once, and the event's id is what tells a repeat.
    std::vector<nlohmann::json> taken = collector.events();
    std::istringstream outbox(slurp(d.path() + "/analytics/outbox.jsonl"));
    for (std::string line; std::getline(outbox, line);)
        taken.push_back(nlohmann::json::parse(line));
    std::vector<std::string> levels;
    std::set<std::string> ids;
    for (const nlohmann::json& e : taken) {
        const std::string t = e["progression"].back().get<std::string>();
        if (!t.starts_with("GameplayStart") && !t.starts_with("Level3")) continue;
        if (ids.insert(e["id"].get<std::string>()).second) levels.push_back(t);
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"GameplayStartWithLevel3", "Level3Completed",
                                                "GameplayStartWithLevel3"}));
    EXPECT_TRUE(r.err.find("and to the collector http://127.0.0.1:") != std::string::npos) << r.err;
}

} // namespace
