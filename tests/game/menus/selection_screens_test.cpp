// Menu screens on their real scenes: the cat's blink rhythm, the maid's levels opened by her own
// progress counter, and the settings switches that keep their rounded face when toggled.
#include "support/game_fixture.h"

#include "core/game_manager.h"
#include "menus/level_selection_handler.h"
#include "menus/main_menu_handler.h"
#include "menus/mode_selection_handler.h"

#include "engine/ui/sprite.h"

#include <vector>

namespace {

using hbtest::GameTest;

class SelectionScreens : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        boot();
    }
};

TEST_F(SelectionScreens, TheCatsEyesStayOpenAndShutForTheirSpans) {
    ASSERT_TRUE(engine->loadSceneImmediate("ModeSelection"));
    frames(1);
    const ModeSelectionHandler* mode = ModeSelectionHandler::instance.get();
    ASSERT_TRUE(mode);
    // Spans of each picture in frames of 1/60 s, from one swap to the next.
    std::vector<int> open, shut;
    bool wasShut = false;
    int run = 0;
    for (int f = 0; f < 60 * 20; ++f) {
        frames(1);
        const bool isShut = mode->CatEyeClose.get()->activeSelf();
        ASSERT_NE(isShut, mode->CatEyeOpen.get()->activeSelf()) << "one picture at a time";
        if (isShut == wasShut) {
            ++run;
            continue;
        }
        if (run > 0) (wasShut ? shut : open).push_back(run);
        wasShut = isShut;
        run = 1;
    }
    ASSERT_GE(shut.size(), 10u);
    open.erase(open.begin()); // the first span started before the samples
    for (int s : open) {
        EXPECT_GE(s, 0.4 * 60 - 1);
        EXPECT_LE(s, 0.8 * 60 + 1);
    }
    for (int s : shut) {
        EXPECT_GE(s, 0.1 * 60 - 1);
        EXPECT_LE(s, 0.3 * 60 + 1);
    }
}

TEST_F(SelectionScreens, TheMaidsLevelsOpenByHerOwnCounter) {
    GameManager::instance.get()->ModeSelected = 1;
    GameManager::instance.get()->Gdata->M0LevelCompleted = 5;
    GameManager::instance.get()->Gdata->M1LevelCompleted = 0;
    ASSERT_TRUE(engine->loadSceneImmediate("LevelSelection"));
    frames(2);
    const LevelSelectionHandler* levels = LevelSelectionHandler::instance.get();
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->LevelButton.size(), 5u);
    EXPECT_FALSE(levels->LevelButton[0].get()->child(2)->activeSelf());
    EXPECT_TRUE(levels->LevelButton[1].get()->child(2)->activeSelf());
    EXPECT_TRUE(levels->ImageAnim_1[0].get()->activeSelf() || levels->ImageAnim_2[0].get()->activeSelf());
    EXPECT_FALSE(levels->ImageAnim_1[1].get()->activeSelf());
    EXPECT_EQ(levels->length, 0);
    EXPECT_EQ(store().getInt(LevelSelectionHandler::kLevelReachedKey, -1), 0);
}

// A plain-colour face would square the switch off: both states are nine-sliced rounded pictures
// in different colours.
TEST_F(SelectionScreens, TheSettingsSwitchesStayRoundInBothStates) {
    ASSERT_TRUE(engine->loadSceneImmediate("MainMenu"));
    frames(1);
    MainMenuHandler* menu = MainMenuHandler::Instance.get();
    ASSERT_TRUE(menu);
    struct Switch {
        const char* name;
        hb::Image* face;
        void (MainMenuHandler::*toggle)();
    };
    for (const Switch& s :
         {Switch{"music", menu->MusicButton.get(), &MainMenuHandler::MusicEnableBtn},
          Switch{"sounds", menu->EffectsButton.get(), &MainMenuHandler::EffectsEnableBtn}}) {
        ASSERT_TRUE(s.face) << s.name;
        std::vector<std::string> seen;
        for (int i = 0; i < 2; ++i) {
            const std::string sprite = s.face->overrideSprite.name;
            EXPECT_NE(hb::findSprite(sprite), nullptr) << s.name << " face '" << sprite << "'";
            EXPECT_EQ(hb::spriteBorder(sprite), hb::spriteBorder("rounded"))
                << s.name << " face '" << sprite << "'";
            seen.push_back(sprite);
            (menu->*s.toggle)();
        }
        EXPECT_NE(seen[0], seen[1]) << s.name << ": on and off look different";
    }
}

} // namespace
