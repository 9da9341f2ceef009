// The quality chosen for the machine: frame times go in, level changes come out. Each case
// starts at a level and plays phases of steady frame times, each phase until the governor
// settles or changes level; the levels it moved through must match.
#include "engine/render/quality_governor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct GovernorCase {
    const char* name;
    int start;
    std::vector<double> msAtLevel; // steady frame time at quality 0, 1, 2
    std::vector<int> levels;       // every level switched to, in order
    int finalLevel;
};

class Governor : public ::testing::TestWithParam<GovernorCase> {};

TEST_P(Governor, StepsToTheLevelTheMachineHoldsAndSettles) {
    const GovernorCase& c = GetParam();
    hb::QualityGovernor g;
    int level = c.start;
    std::vector<int> seen;
    for (int frame = 0; frame < 10000 && !g.settled(); ++frame) {
        const int next = g.addFrame(c.msAtLevel[size_t(level)] / 1000.0, level);
        if (next >= 0) {
            seen.push_back(next);
            level = next;
        }
    }
    EXPECT_TRUE(g.settled());
    EXPECT_EQ(seen, c.levels);
    EXPECT_EQ(level, c.finalLevel);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, Governor,
    ::testing::Values(GovernorCase{"SlowEverywhereEndsAtLow", 2, {40, 60, 90}, {1, 0}, 0},
                      GovernorCase{"MediumHoldsThirty", 2, {12, 25, 45}, {1}, 1},
                      GovernorCase{"FastStaysHigh", 2, {5, 8, 12}, {}, 2},
                      // Low is fast enough to try medium, which turns out slow: back to low and
                      // medium is not tried again.
                      GovernorCase{"NoOscillation", 0, {13, 40, 60}, {1, 0}, 0},
                      GovernorCase{"FastClimbsFromLow", 0, {5, 8, 12}, {1, 2}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A single slow frame (a scene load, a shader compile) is not a slow machine.
TEST(Governor, OneLongFrameInAWindowChangesNothing) {
    hb::QualityGovernor g;
    int changes = 0;
    for (int frame = 0; frame < 2000 && !g.settled(); ++frame)
        changes += g.addFrame(frame == 15 ? 0.5 : 0.020, 2) >= 0;
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(g.settled());
}

// A settled governor stays settled whatever the frames do later.
TEST(Governor, SettledNeverChangesAgain) {
    hb::QualityGovernor g;
    while (!g.settled())
        g.addFrame(0.020, 1);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(g.addFrame(0.2, 1), -1);
}

} // namespace
