// The analytics milestones of the game manager are not built yet: each call says so in one line.
#include "support/game_fixture.h"

#include "core/game_manager.h"

#include "engine/scene/registry.h"

namespace {

using hbtest::GameTest;

TEST_F(GameTest, EachAnalyticsMilestoneCallLogsThatItIsNotBuilt) {
    auto* gm = engine->createObject("GameManager")->addComponent<GameManager>();
    for (const char* m :
         {"FirstLoadingGA", "MainMenuGA", "TutorialGA", "CharacterSelectionGA", "LevelSelectionGA",
          "ModeSelectionGA", "GamePlayGA", "LevelCompleteGA", "LevelFailGA"}) {
        const std::string line = std::string(m) + " not reported, analytics are not built yet";
        ASSERT_TRUE(hb::callMethod(*gm, m, hb::MethodArg::none())) << m;
        EXPECT_EQ(countLog(hb::LogLevel::Info, line), 1) << m;
        hb::callMethod(*gm, m, hb::MethodArg::none());
        EXPECT_EQ(countLog(hb::LogLevel::Info, line), 2) << m << ": one line per call";
    }
}

} // namespace
