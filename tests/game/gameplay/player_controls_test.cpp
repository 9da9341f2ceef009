// Taking the player's controls away: every way the level does it (an outcome, a result panel,
// a paused panel) stops the keyboard, the gamepad, mouse look and scripted input, not only the
// on-screen controls; resuming gives them back.
#include "gameplay/gameplay_fixture.h"
#include "player/player_fixture.h"

#include "player/camera_controller.h"
#include "player/movement_controller.h"

#include "engine/input/input_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"

#include <functional>

namespace hbtest {
namespace {

class PlayerControls : public GameplayTest {
protected:
    // The fixture's cat with a controller (it falls, there is no floor, and steers in the air)
    // and a camera rig looking at it; then the level starts.
    void playWithRig() {
        hb::physics();
        input = &engine->module<hb::InputSystem>();
        presser = &engine->module<playertest::KeyPresser>();
        load();
        hb::SceneObject* cat = obj("Cat");
        auto* cc = cat->addComponent<hb::CharacterController>();
        cc->radius = 0.3f;
        cc->height = 1.0f;
        cc->refresh();
        move = cat->addComponent<MovementController>();
        move->controller = cc;
        hb::SceneObject* pivot = engine->createObject("Pivot");
        hb::SceneObject* camObj = engine->createObject("RigCamera", pivot);
        camObj->transform.localPosition = {0, 1, -3};
        rig = camObj->addComponent<CameraController>();
        rig->target = pivot;
        frames(1);
        ASSERT_TRUE(shown("Cat"));
    }

    struct Moved {
        float ground = 0; // metres across the floor plan
        float yaw = 0;    // degrees of camera orbit
        bool jumped = false;
    };
    // Walks forward, runs, drags the view and presses jump for FRAMES frames by every input path
    // the game reads.
    Moved drive(int n) {
        const hb::Vec3 from = obj("Cat")->transform.position();
        const float yawFrom = rig->yaw();
        input->setAxisOverride("Vertical", 1);
        input->setAxisOverride("Mouse X", 2);
        input->setKeyHeld(MovementController::kRunKey, true);
        presser->queued.push_back(MovementController::kJumpKey);
        // The jump only starts from the ground or the water; this cat is in the air.
        move->isGrounded = true;
        bool jumped = false;
        for (int i = 0; i < n; ++i) {
            frames(1);
            jumped = jumped || move->jumpInProgress();
        }
        input->clearAxisOverrides();
        input->setKeyHeld(MovementController::kRunKey, false);
        const hb::Vec3 d = obj("Cat")->transform.position() - from;
        return {std::hypot(d.x, d.z), rig->yaw() - yawFrom, jumped};
    }

    hb::InputSystem* input = nullptr;
    playertest::KeyPresser* presser = nullptr;
    MovementController* move = nullptr;
    CameraController* rig = nullptr;
};

struct TakeAway {
    const char* name;
    std::function<void(GameplayHandler&, UIManager&)> take;
};
void PrintTo(const TakeAway& c, std::ostream* os) {
    *os << c.name;
}

class ControlsTakenAway : public PlayerControls, public ::testing::WithParamInterface<TakeAway> {};

TEST_P(ControlsTakenAway, NoInputPathMovesTheCharacterOrTheView) {
    playWithRig();
    const Moved before = drive(10);
    ASSERT_GT(before.ground, 0.1f) << "the controls are live in play";
    ASSERT_GT(before.yaw, 1.0f);
    runSeconds(1.5); // the jump lock runs out

    GetParam().take(*gh, *ui);
    frames(1);
    const Moved after = drive(20);
    EXPECT_LT(after.ground, 1e-4f);
    EXPECT_FLOAT_EQ(after.yaw, 0);
    EXPECT_FALSE(after.jumped);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ControlsTakenAway,
    ::testing::Values(
        TakeAway{"DisactiveControlls", [](GameplayHandler& g, UIManager&) { g.DisactiveControlls(); }},
        TakeAway{"Win", [](GameplayHandler& g, UIManager&) { g.PlayEndCutCam(); }},
        TakeAway{"Death", [](GameplayHandler& g, UIManager&) { g.PlayFailCutCam(2); }},
        TakeAway{"CompletePanel", [](GameplayHandler&, UIManager& u) { u.OpenLevelComplete(); }},
        TakeAway{"FailPanel", [](GameplayHandler&, UIManager& u) { u.OpenLevelFail(); }},
        TakeAway{"Pause", [](GameplayHandler&, UIManager& u) { u.PauseBtn(); }},
        TakeAway{"HintPanel", [](GameplayHandler&, UIManager& u) { u.OpenHintPanel(); }},
        TakeAway{"TimeOutOffer", [](GameplayHandler&, UIManager& u) { u.OpenWatchVideoPanel(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerControls, ClosingThePanelGivesTheControlsBack) {
    playWithRig();
    ui->PauseBtn();
    ui->ResumeBtn();
    Moved m = drive(10);
    EXPECT_GT(m.ground, 0.1f);
    EXPECT_GT(m.yaw, 1.0f);
    ui->OpenHintPanel();
    ui->CloseHintPanel();
    m = drive(10);
    EXPECT_GT(m.ground, 0.1f);
    EXPECT_GT(m.yaw, 1.0f);
}

} // namespace
} // namespace hbtest
