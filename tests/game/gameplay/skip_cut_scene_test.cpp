// The skip button of the start cut-scene: play begins at the click, once, and the button hides.
#include "gameplay/gameplay_fixture.h"

#include "engine/anim/timeline.h"

namespace hbtest {
namespace {

using SkipCutScene = GameplayTest;

void clickSkip(hb::SceneObject* button) {
    ASSERT_NE(button, nullptr);
    auto* b = button->getComponent<hb::Button>();
    ASSERT_NE(b, nullptr);
    b->Click();
}

TEST_F(SkipCutScene, TheClickStartsPlayAtOnceAndHidesTheButton) {
    load();
    lvl().StartCutCam = obj("Level0/StartCut"); // 2 s
    frames(1);
    runSeconds(0.5);
    ASSERT_FALSE(shown("Cat"));
    ASSERT_TRUE(shown("Hud/SkipCutCamButton"));

    clickSkip(obj("Hud/SkipCutCamButton"));
    EXPECT_TRUE(shown("Cat"));
    EXPECT_TRUE(shown("PlayerCanvas"));
    EXPECT_TRUE(shown("Timer"));
    EXPECT_FALSE(shown("Level0/StartCut"));
    EXPECT_FALSE(shown("Hud/SkipCutCamButton"));
    EXPECT_EQ(objective(), "Find the remote");

    // The cut-scene's own end does not start the level a second time.
    obj("Cat")->transform.setPosition({40, 0, 40});
    runSeconds(2);
    EXPECT_FLOAT_EQ(obj("Cat")->transform.position().x, 40) << "the player is not placed again";
}

TEST_F(SkipCutScene, AfterPlayHasBegunTheClickOnlyHidesTheButton) {
    play(); // no start cut-scene: play begins at once
    hb::SceneObject* button = obj("Hud/SkipCutCamButton");
    button->setActive(true);
    obj("Cat")->transform.setPosition({40, 0, 40});
    clickSkip(button);
    EXPECT_FALSE(shown("Hud/SkipCutCamButton"));
    EXPECT_FLOAT_EQ(obj("Cat")->transform.position().x, 40);
}

} // namespace
} // namespace hbtest
