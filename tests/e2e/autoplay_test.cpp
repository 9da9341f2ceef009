// The autoplay bot on the real binary: it wins levels through the player's inputs alone, gets
// caught when careless, lets the time run out when idle, and a seed replays the same run.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using e2e::TempDir;

// A headless run of the bot with a store of its own, so no earlier run's save changes this one.
// Headless also means a fixed frame time: in a window the bot plays in real time.
e2e::RunResult runGame(std::vector<std::string> args) {
    TempDir data;
    args.insert(args.begin(), {"--headless", "--data-dir", data.path()});
    return e2e::runGame(args);
}

struct Case {
    const char* level;   // MODE:LEVEL:KIND
    const char* outcome; // what the report must say
};

// The report is the last line on standard output.
std::string reportOf(const std::string& out) {
    const size_t start = out.rfind("{\"level\"");
    return start == std::string::npos ? "" : out.substr(start, out.find('\n', start) - start);
}

class AutoplayRuns : public testing::TestWithParam<Case> {};

TEST_P(AutoplayRuns, EndsTheWayItsModePlaysFor) {
    const Case c = GetParam();
    const auto r = runGame({"--autoplay", c.level});
    const std::string report = reportOf(r.out);
    ASSERT_FALSE(report.empty()) << r.err;
    EXPECT_NE(report.find(std::string("\"outcome\":\"") + c.outcome + "\""), std::string::npos) << report;
    EXPECT_EQ(r.exitCode, 0) << report;
    for (const char* field :
         {"\"time\":", "\"timeLimit\":", "\"distance\":", "\"seen\":", "\"catches\":", "\"stamina\":"})
        EXPECT_NE(report.find(field), std::string::npos) << field << " missing from " << report;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoplayRuns,
                         testing::Values(Case{"0:2", "won"}, Case{"0:10:win", "won"},
                                         Case{"0:8:careless", "caught"}, Case{"0:2:idle", "timeout"}),
                         [](const testing::TestParamInfo<Case>& i) {
                             std::string n = i.param.level;
                             for (char& ch : n)
                                 if (ch == ':') ch = '_';
                             return "m" + n;
                         });

// Byte for byte: a plain win, an idle run that steps out of a patrol's way, and a careless run the
// opponent chases and catches (its sightings and catch in the report too).
TEST(Autoplay, SameSeedGivesTheSameReport) {
    for (const char* level : {"0:2", "1:3:idle", "0:11:careless"}) {
        const auto a = runGame({"--seed", "7", "--autoplay", level});
        const auto b = runGame({"--seed", "7", "--autoplay", level});
        const std::string ra = reportOf(a.out);
        ASSERT_FALSE(ra.empty()) << level << ": " << a.err;
        EXPECT_EQ(ra, reportOf(b.out)) << level;
    }
}

TEST(Autoplay, BadRequestsAreOneLineAndExitTwo) {
    for (const char* bad : {"0:20", "2:0", "0:2:lazy", "0", "x:y", "0:2:win:extra"}) {
        const auto r = runGame({"--autoplay", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("--autoplay needs"), std::string::npos) << bad << ": " << r.err;
    }
}

} // namespace
