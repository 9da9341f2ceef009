// The on-screen RUN button of the real Gameplay scene, pressed through the UI's pointer path: a
// run it starts ends when the stamina bar is empty, even while the finger stays on the button.
#include "support/game_fixture.h"

#include "core/game_manager.h"
#include "gameplay/gameplay_handler.h"
#include "player/movement_controller.h"

#include "engine/anim/animator.h"
#include "engine/input/input_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

#include <glm/geometric.hpp>

namespace hbtest {
namespace {

using RunButton = GameTest;

constexpr int64_t kFinger = 7;

TEST_F(RunButton, AnEmptyBarEndsARunTheButtonStartedWhileTheFingerStaysDown) {
    boot();
    frames(2);
    ASSERT_TRUE(engine->loadSceneImmediate("Gameplay"));
    runSeconds(5); // the level is set up and the player placed
    GameplayHandler* gh = GameplayHandler::instance.get();
    ASSERT_NE(gh, nullptr);
    hb::SceneObject* player = gh->CurrentPlayer.get();
    ASSERT_NE(player, nullptr);
    auto* mc = player->getComponent<MovementController>();
    ASSERT_NE(mc, nullptr);
    ASSERT_NE(mc->StaminaFillImage.get(), nullptr);
    hb::Animator* anim = mc->animatorController.get();
    ASSERT_NE(anim, nullptr);
    // Play as after the objective has been closed: controls shown, the character free to move.
    hb::SceneObject* canvas = engine->activeScene().find("PlayerCanvas");
    ASSERT_NE(canvas, nullptr);
    canvas->setActive(true);
    mc->setEnabled(true);
    mc->CanControll = true;
    hb::SceneObject* button = engine->activeScene().find("PlayerCanvas/Controls/RunButton");
    ASSERT_NE(button, nullptr);

    auto& ui = engine->module<hb::UiSystem>();
    auto& input = engine->module<hb::InputSystem>();
    input.setAxisOverride("Vertical", 1);
    ui.pointerDown(kFinger, hb::uiFrameOf(*button, ui.screenSize()).screen().center());
    ASSERT_TRUE(ui.isHeld(kFinger)) << "the press reached the RUN button";
    frames(10);
    EXPECT_TRUE(anim->getBool("IsRunning")) << "the button starts a run";

    mc->StaminaFillImage->setFillAmount(0);
    frames(2);
    const hb::Vec3 from = player->transform.position();
    bool ranAgain = false;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        ranAgain = ranAgain || anim->getBool("IsRunning");
    }
    const hb::Vec3 to = player->transform.position();
    EXPECT_FALSE(ranAgain) << "an empty bar ends the run while the button is still held";
    EXPECT_FALSE(mc->RunCheck);
    EXPECT_LT(glm::distance(hb::Vec2(from.x, from.z), hb::Vec2(to.x, to.z)), 0.75 * mc->Runspeed)
        << "a second at walking pace, not running";
    EXPECT_GT(mc->StaminaFillImage->fillAmount(), 0.1f) << "the bar refills while walking";
    ui.pointerUp(kFinger, hb::uiFrameOf(*button, ui.screenSize()).screen().center());
    input.clearAxisOverride("Vertical");
}

} // namespace
} // namespace hbtest
