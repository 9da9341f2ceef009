// The countdown ends with the level: once the outcome is decided no time-out can offer extra
// time or fail the level; and its text at the edges of a minute and at the time-out.
#include "gameplay/gameplay_fixture.h"

#include <functional>

namespace hbtest {
namespace {

using LevelTimer = GameplayTest;

std::string timeText(const UIManager& ui) {
    return ui.TimeText ? ui.TimeText->text : "";
}

struct Outcome {
    const char* name;
    std::function<void(GameplayHandler&, UIManager&)> decide;
    const char* panel; // the panel the outcome ends on
};
void PrintTo(const Outcome& c, std::ostream* os) {
    *os << c.name;
}

class OutcomeStopsTheTimer : public GameplayTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(OutcomeStopsTheTimer, ATimeOutAfterTheOutcomeOffersNothing) {
    load();
    lvl().EndCutCam = obj("Level0/EndCut"); // 3 s, longer than the time left
    frames(1);
    TimeHandler::instance->timeLeft = 0.5f;
    GetParam().decide(*gh, *ui);
    runSeconds(4);
    EXPECT_FALSE(shown("Hud/WatchVideoPanel"));
    EXPECT_FALSE(TimeHandler::instance->check);
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_TRUE(shown(GetParam().panel));
    // A late video payout does not start the clock again.
    ui->OnWatchVideoSuccessful();
    runSeconds(1);
    EXPECT_FALSE(TimeHandler::instance->check);
    EXPECT_FALSE(shown("Hud/WatchVideoPanel"));
    EXPECT_FALSE(shown("Hud/LevelCompletePanel") && shown("Hud/LevelFailed"));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeStopsTheTimer,
    ::testing::Values(
        Outcome{"WinWithEndCutScene", [](GameplayHandler& g, UIManager&) { g.PlayEndCutCam(); },
                "Hud/LevelCompletePanel"},
        Outcome{"Death", [](GameplayHandler& g, UIManager&) { g.PlayFailCutCam(2); }, "Hud/LevelFailed"},
        Outcome{"CompletePanel", [](GameplayHandler&, UIManager& u) { u.OpenLevelComplete(); },
                "Hud/LevelCompletePanel"},
        Outcome{"FailPanel", [](GameplayHandler&, UIManager& u) { u.OpenLevelFail(); }, "Hud/LevelFailed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelTimer, AThreeMinuteLevelStartsAtThreeMinutes) {
    load();
    lvl().Time = 180;
    frames(2);
    EXPECT_EQ(timeText(*ui), "03:00");
}

TEST_F(LevelTimer, TheTimeOutReadsZero) {
    play();
    TimeHandler::instance->timeLeft = 1.0f / 120;
    frames(1);
    EXPECT_EQ(timeText(*ui), "00:00");
    EXPECT_TRUE(shown("Hud/WatchVideoPanel"));
}

} // namespace
} // namespace hbtest
