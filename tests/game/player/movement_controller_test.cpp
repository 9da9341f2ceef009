// The character's movement: walking and running in the camera's heading, the stamina bar, the
// stick threshold, swimming, jumping, gravity, losing control, death and the obstacle probe.
#include "player/player_fixture.h"

#include "player/layer_mask.h"
#include "player/level_calls.h"
#include "player/tutorial/tutorial_handler.h"

#include "engine/scene/registry.h"

#include <cmath>

namespace {

using playertest::Cat;
using playertest::PlayerTest;

// The product is 13.5, whose root is about 3.6742. The jump test compares the measured vertical
// speed with this to within 1e-4, so a change to the controller's take-off speed has to be matched
// here.
constexpr float kTakeOffSpeed = 3.6742346f; // √(3 × 0.5 × 9)

// One camera yaw in degrees and the world direction the character should then walk in. The
// direction is (sin yaw, 0, cos yaw): yaw 200 gives (-0.34202, 0, -0.93969). It must have length
// 1, because the test takes its dot product with a normalized movement.
struct Heading {
    const char* name;
    float cameraYaw;
    hb::Vec3 along; // unit direction "Vertical" = 1 walks in
};

class WalkHeading : public PlayerTest, public ::testing::WithParamInterface<Heading> {};

// Walking covers 2 m/s, so 2 s give 4 m whatever the camera's yaw; the yaw decides the direction
// alone.
TEST_P(WalkHeading, TwoSecondsOfVerticalWalkFourMetresAwayFromTheCamera) {
    floor();
    Cat c = cat({0, 0, 0}, GetParam().cameraYaw);
    frames(1); // settle on the floor
    const hb::Vec3 start = c.object->transform.position();
    axis("Vertical", 1);
    runSeconds(2);
    const hb::Vec3 moved = flat(c.object->transform.position() - start);
    EXPECT_NEAR(glm::length(moved), 4.0f, 0.05f);
    // A dot product of 0.999 allows an error of about 2.5 degrees between the path and the
    // expected heading.
    EXPECT_GT(glm::dot(glm::normalize(moved), GetParam().along), 0.999f);
    // The comparison goes through deltaAngle because the same heading can be read back as 200 or
    // as -160 degrees.
    EXPECT_NEAR(hb::deltaAngle(c.object->transform.eulerAngles().y, GetParam().cameraYaw), 0, 0.5f)
        << "the body has turned to the heading";
    EXPECT_TRUE(c.mc->isGrounded);
    EXPECT_FLOAT_EQ(c.anim->getFloat("Velocity"), 1);
    EXPECT_FALSE(c.anim->getBool("IsRunning"));
    EXPECT_FLOAT_EQ(c.bar->fillAmount(), 1) << "walking leaves a full bar full";
}

INSTANTIATE_TEST_SUITE_P(Camera, WalkHeading,
                         ::testing::Values(Heading{"Yaw0", 0, {0, 0, 1}}, Heading{"Yaw90", 90, {1, 0, 0}},
                                           Heading{"Yaw200", 200, {-0.34202f, 0, -0.93969f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Running is twice the walking speed, 4 m/s. The run is started through the method's registered
// name, as content would call it, so renaming RunTrue or RunFalse breaks this test even if the C++
// callers are updated.
TEST_F(PlayerTest, TheRunButtonRunsEightMetresInTwoSecondsAndDrainsTheBarEachFrame) {
    floor();
    Cat c = cat();
    frames(1);
    const hb::Vec3 start = c.object->transform.position();
    axis("Vertical", 1);
    ASSERT_TRUE(hb::callMethod(*c.mc, "RunTrue", hb::MethodArg::none()));
    frames(1);
    EXPECT_NEAR(c.bar->fillAmount(), 0.997f, 1e-5f);
    EXPECT_TRUE(c.anim->getBool("IsRunning"));
    // With the single frame before, this makes 120 frames, or 2 s: 8 m of running and a bar at 1 -
    // 0.36 = 0.64.
    frames(119);
    EXPECT_NEAR(glm::length(flat(c.object->transform.position() - start)), 8.0f, 0.08f);
    EXPECT_NEAR(c.bar->fillAmount(), 1 - 120 * 0.003f, 1e-4f);
    EXPECT_TRUE(c.mc->RunCheck);

    hb::callMethod(*c.mc, "RunFalse", hb::MethodArg::none());
    frames(10);
    // Ten walking frames give back 0.03 of the 0.36 spent, which leaves the bar at 0.67.
    EXPECT_NEAR(c.bar->fillAmount(), 1 - 110 * 0.003f, 1e-4f) << "walking refills 0.003 a frame";
    EXPECT_FALSE(c.anim->getBool("IsRunning"));
}

// The shift key and the run button are separate ways to run. Shift gives the same 4 m/s but does
// not set RunCheck, and its drain is cancelled by the refill in each frame.
TEST_F(PlayerTest, ShiftRunsAtRunSpeedAndLeavesTheBarWhereItIs) {
    floor();
    Cat c = cat();
    frames(1);
    // Half full leaves room on both sides: on a full bar, a refill with no drain would go unseen.
    c.bar->setFillAmount(0.5f);
    const hb::Vec3 start = c.object->transform.position();
    axis("Vertical", 1);
    input->setKeyHeld(hb::KeyCode::LeftShift, true);
    runSeconds(1);
    EXPECT_NEAR(glm::length(flat(c.object->transform.position() - start)), 4.0f, 0.05f);
    EXPECT_NEAR(c.bar->fillAmount(), 0.5f, 1e-4f) << "drained and refilled in the same frame";
    EXPECT_FALSE(c.mc->RunCheck);
}

// The controller notices the empty bar during a frame that still moves at run speed. The end of
// the run therefore shows in RunCheck and in the bar at once, but in the distance one frame later.
TEST_F(PlayerTest, AnEmptyBarEndsAButtonRunAndRisesInTheSameFrame) {
    floor();
    Cat c = cat();
    frames(1);
    c.bar->setFillAmount(0);
    const hb::Vec3 start = c.object->transform.position();
    axis("Vertical", 1);
    c.mc->RunTrue();
    frames(1);
    EXPECT_FALSE(c.mc->RunCheck);
    EXPECT_NEAR(c.bar->fillAmount(), 0.003f, 1e-6f);
    EXPECT_NEAR(glm::length(flat(c.object->transform.position() - start)), 4.0f / 60, 1e-3f)
        << "that last frame still ran";
    frames(1);
    // One running frame and one walking frame add up: 4/60 + 2/60 = 6/60, or 0.1 m.
    EXPECT_NEAR(glm::length(flat(c.object->transform.position() - start)), 6.0f / 60, 1e-3f)
        << "then it walks";
}

// A stick deflection and whether it is enough to move the character.
struct Stick {
    const char* name;
    float v;
    bool moves;
};

class StickThreshold : public PlayerTest, public ::testing::WithParamInterface<Stick> {};

TEST_P(StickThreshold, MovesFromOneTenthAndBelowItStopsAndZeroesTheSpeeds) {
    floor();
    Cat c = cat();
    frames(1);
    // The animator values and the run flag start out non-zero, so that the released cases prove
    // they are cleared and not merely untouched.
    c.anim->setFloat("Velocity", 0.5f);
    c.anim->setFloat("SwimVelocity", 0.5f);
    c.anim->setFloat("RunVelocity", 0.5f);
    c.anim->setBool("IsRunning", true);
    c.mc->RunTrue();
    const hb::Vec3 start = c.object->transform.position();
    axis("Vertical", GetParam().v);
    frames(1);
    const float moved = glm::length(flat(c.object->transform.position() - start));
    if (GetParam().moves) {
        // At the threshold itself the step is 0.1 × 4 / 60, about 0.0067 m. The stick scales the
        // speed; passing the threshold does not jump to full speed.
        EXPECT_NEAR(moved, GetParam().v * 4 / 60, 1e-4f) << "runs at the stick's share of run speed";
        EXPECT_FLOAT_EQ(c.anim->getFloat("Velocity"), GetParam().v);
        EXPECT_TRUE(c.mc->RunCheck);
    } else {
        EXPECT_LT(moved, 1e-5f);
        EXPECT_EQ(c.anim->getFloat("Velocity"), 0);
        EXPECT_EQ(c.anim->getFloat("SwimVelocity"), 0);
        EXPECT_EQ(c.anim->getFloat("RunVelocity"), 0);
        EXPECT_FALSE(c.anim->getBool("IsRunning"));
        EXPECT_FALSE(c.mc->RunCheck) << "letting go cancels the button's run";
    }
}

// 0.1 and 0.099 sit on either side of the limit and fix it as inclusive: a stick at exactly one
// tenth still moves.
INSTANTIATE_TEST_SUITE_P(Magnitude, StickThreshold,
                         ::testing::Values(Stick{"ExactlyOneTenth", 0.1f, true},
                                           Stick{"JustBelow", 0.099f, false}, Stick{"Released", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, InWaterTheStickSwimsTheRunKeyCannotRunAndTheBarRefills) {
    // The bottom's top face is at y = -3 and the water fills y from -3 to 0. A cat at y = -1 is
    // thus inside the water and 2 m clear of the ground, which keeps isInWater and isGrounded
    // apart.
    box("PoolBottom", {0, -3.5f, 0}, {20, 1, 20}, "Ground");
    box("Water", {0, -1.5f, 0}, {20, 3, 20}, "Water", /*trigger=*/true);
    Cat c = cat({0, -1, 0});
    frames(1);
    ASSERT_TRUE(c.mc->isInWater);
    ASSERT_FALSE(c.mc->isGrounded);
    c.bar->setFillAmount(0.5f);
    const hb::Vec3 start = c.object->transform.position();
    axis("Vertical", 0.7f);
    input->setKeyHeld(hb::KeyCode::LeftShift, true);
    frames(1);
    EXPECT_NEAR(c.anim->getFloat("SwimVelocity"), 0.7f, 1e-6f);
    EXPECT_EQ(c.anim->getFloat("Velocity"), 0);
    EXPECT_FALSE(c.anim->getBool("IsRunning"));
    // At 0.7 of the stick, walking speed gives about 0.023 m in a frame; running would give twice
    // that, far outside the tolerance.
    EXPECT_NEAR(glm::length(flat(c.object->transform.position() - start)), 0.7f * 2 / 60, 1e-4f)
        << "walking speed, not running";
    EXPECT_NEAR(c.bar->fillAmount(), 0.503f, 1e-5f);

    press(hb::KeyCode::Space);
    frames(1);
    EXPECT_TRUE(c.mc->jumpInProgress()) << "a jump starts from the water";
}

// The key starts a jump in two stages: the lock and the animation trigger come in the same frame,
// the upward speed a quarter second later. Until the lock ends, further presses must neither
// restart the wait nor add a second take-off.
TEST_F(PlayerTest, AJumpTakesOffAQuarterSecondAfterTheKeyAndASecondPressDoesNothing) {
    floor();
    Cat c = cat();
    frames(2);
    press(hb::KeyCode::Space);
    frames(1);
    const double pressed = engine->clock().time;
    EXPECT_TRUE(c.mc->jumpInProgress());
    EXPECT_TRUE(c.anim->getTrigger("jump"));
    // The speed is still downward here, since the press alone gives no lift.
    EXPECT_LT(c.mc->verticalVelocity(), 0);

    int takeOffs = 0;
    float lastV = c.mc->verticalVelocity();
    double takeOffAt = -1;
    // 150 frames are 2.5 s, twice the 1.25 s lock, so a take-off queued by one of the extra
    // presses would still fall inside the loop.
    for (int f = 0; f < 150; ++f) {
        if (f == 5 || f == 40) press(hb::KeyCode::Space); // before take-off and in the air
        frames(1);
        const float v = c.mc->verticalVelocity();
        // A gain of more than 1 m/s within a frame counts as a take-off. Gravity can't cause one,
        // and any other sudden gain, such as on landing, would fail the speed check or the count
        // below.
        if (v > lastV + 1) {
            ++takeOffs;
            if (takeOffAt < 0) takeOffAt = engine->clock().time;
            EXPECT_NEAR(v, kTakeOffSpeed, 1e-4f);
        }
        lastV = v;
    }
    EXPECT_EQ(takeOffs, 1);
    EXPECT_GE(takeOffAt - pressed, 0.25 - 1e-6);
    // The wait is checked once a frame, so take-off may come up to one frame, 1/60 s, after the
    // quarter second.
    EXPECT_LT(takeOffAt - pressed, 0.25 + 1.0 / 60);
    EXPECT_FALSE(c.mc->jumpInProgress()) << "the lock ends 1.25 s after the key";
    EXPECT_TRUE(c.mc->isGrounded) << "and the cat is back down";
}

// The first jump both advances the tutorial and clears InMainMenu. The second jump finds the flag
// cleared and leaves the index at 1.
TEST_F(PlayerTest, TheFirstJumpInTheTutorialAdvancesItExactlyOnce) {
    auto* tutorial = engine->createObject("Tutorial")->addComponent<TutorialHandler>();
    floor();
    Cat c = cat();
    c.mc->InMainMenu = true;
    frames(2);
    EXPECT_EQ(tutorial->ControllsIndex, 0) << "nothing before the jump";
    press(hb::KeyCode::Space);
    frames(1);
    EXPECT_EQ(tutorial->ControllsIndex, 1);
    EXPECT_EQ(tutorial->BlackImageIndex, 0) << "no cover images in this scene: nothing to remove";
    EXPECT_FALSE(c.mc->InMainMenu);
    runSeconds(1.5); // landed, the lock is over
    ASSERT_FALSE(c.mc->jumpInProgress());
    press(hb::KeyCode::Space);
    frames(1);
    EXPECT_TRUE(c.mc->jumpInProgress());
    EXPECT_EQ(tutorial->ControllsIndex, 1) << "later jumps leave the tutorial alone";
}

// The floor is about 50 m down, too far to reach in two frames, so the cat is neither grounded nor
// in water when the key is pressed.
TEST_F(PlayerTest, JumpIsRefusedInTheAirOutOfWater) {
    box("FarFloor", {0, -50, 0}, {10, 1, 10}, "Ground");
    Cat c = cat({0, 5, 0});
    frames(1);
    ASSERT_FALSE(c.mc->isGrounded || c.mc->isInWater);
    press(hb::KeyCode::Space);
    frames(1);
    EXPECT_FALSE(c.mc->jumpInProgress());
    EXPECT_FALSE(c.anim->getTrigger("jump"));
}

// Losing control stops the stick from moving the body, but turning and falling go on. The full
// right stick should turn the cat to yaw 90 while x stays at 0.
TEST_F(PlayerTest, WithoutControlTheStickOnlyTurnsAndGravityStillPulls) {
    box("FarFloor", {0, -50, 0}, {10, 1, 10}, "Ground");
    Cat c = cat({0, 5, 0});
    hb::callMethod(*c.mc, "RecieveDamage", hb::MethodArg::none());
    EXPECT_FALSE(c.mc->CanControll);
    EXPECT_TRUE(c.anim->getTrigger("ReceiveDamage"));
    axis("Horizontal", 1);
    frames(30);
    const hb::Vec3 p = c.object->transform.position();
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_LT(p.y, 4.5f) << "falling";
    EXPECT_NEAR(hb::deltaAngle(c.object->transform.eulerAngles().y, 90), 0, 1) << "turned to the stick";

    hb::callMethod(*c.mc, "IsControlable", hb::MethodArg::ofBool(true));
    frames(1);
    // One walking frame covers 2/60, about 0.033 m, so 0.02 shows that control came back at once.
    EXPECT_GT(c.object->transform.position().x, 0.02f);
}

TEST_F(PlayerTest, ADisabledControllerDoesNothingNotEvenFall) {
    box("FarFloor", {0, -50, 0}, {10, 1, 10}, "Ground");
    Cat c = cat({0, 5, 0});
    frames(1);
    c.mc->setEnabled(false);
    const hb::Vec3 held = c.object->transform.position();
    axis("Vertical", 1);
    frames(30);
    // The positions are compared exactly, since not even a small gravity step may be applied while
    // the component is disabled.
    EXPECT_EQ(c.object->transform.position(), held);
    c.mc->setEnabled(true);
    frames(1);
    EXPECT_LT(c.object->transform.position().y, held.y);
}

TEST_F(PlayerTest, ACharacterHiddenMidJumpCanJumpAgainWhenShown) {
    floor();
    Cat c = cat();
    frames(2);
    press(hb::KeyCode::Space);
    // This is about 0.15 s after the press was handled, short of the quarter second, so hiding the
    // cat cuts the jump off while it still waits to take off.
    frames(10); // taking off
    ASSERT_TRUE(c.mc->jumpInProgress());
    c.object->setActive(false); // its routines end here
    frames(2);
    c.object->setActive(true);
    frames(5);
    ASSERT_TRUE(c.mc->isGrounded);
    // The lock has to be released although the routine that would have ended it was stopped
    // halfway; otherwise the character could never jump again.
    EXPECT_FALSE(c.mc->jumpInProgress());
    press(hb::KeyCode::Space);
    frames(1);
    EXPECT_TRUE(c.mc->jumpInProgress());
    frames(20);
    EXPECT_GT(c.mc->verticalVelocity(), 0) << "and this one takes off";
}

TEST_F(PlayerTest, SpeedsRememberTheirDefaultBeforeTheFirstFrame) {
    floor();
    Cat c = cat();
    c.mc->speed = 3;
    frames(1);
    c.mc->speed = 0.5f;
    hb::callMethod(*c.mc, "SetSpeedToDefault", hb::MethodArg::none());
    EXPECT_FLOAT_EQ(c.mc->speed, 3);
}

TEST_F(PlayerTest, DyingStopsControlHidesTheSeventhChildAndSaysSoWithoutALevel) {
    floor();
    Cat c = cat();
    std::vector<hb::SceneObject*> parts;
    // The cat already has one child, so these seven take indexes 1 to 7, and index 6 is parts[5].
    // A change to the number of children in the fixture's cat shifts this.
    for (int i = 1; i < 8; ++i)
        parts.push_back(engine->createObject("Part" + std::to_string(i), c.object)); // children 1..7
    frames(1);
    hb::callMethod(*c.mc, "IsDie", hb::MethodArg::none());
    EXPECT_TRUE(c.anim->getTrigger("Die"));
    EXPECT_FALSE(c.mc->CanControll);
    EXPECT_FALSE(c.object->child(6)->activeSelf());
    EXPECT_EQ(c.object->child(6), parts[5]);
    for (size_t i = 0; i < c.object->childCount(); ++i)
        if (i != 6) {
            EXPECT_TRUE(c.object->child(i)->activeSelf()) << i;
        }
    EXPECT_EQ(countLog(hb::LogLevel::Info, "No screen listens for the character's death"), 1);
}

TEST_F(PlayerTest, DyingWithoutASeventhChildWarnsAndKeepsTheRest) {
    floor();
    Cat c = cat();
    frames(1);
    // The missing child must not cut the death short: control is still taken away and a warning
    // replaces the hiding.
    c.mc->IsDie();
    EXPECT_FALSE(c.mc->CanControll);
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "no child 6 to hide on death"), 1);
}

// The probe is called by hand rather than by a frame, so each call shows its own effect on
// control.
TEST_F(PlayerTest, TheObstacleProbeStopsControlAtAWallAndGivesItBackWhenClear) {
    floor();
    hb::SceneObject* wall = box("Wall", {0, 1, 3}, {4, 2, 0.2f}, "Default");
    Cat c = cat();
    hb::SceneObject* eye = engine->createObject("Eye", c.object);
    eye->transform.localPosition = {0, 0.5f, 0};
    c.mc->RaycastOrigin = eye;
    c.mc->RaycastRadius = 0.2f;
    c.mc->RaycastLenght = 5;
    c.mc->RayDetect.bits = 1u << layer("Default");
    frames(1);
    c.anim->setFloat("Velocity", 1);
    hb::callMethod(*c.mc, "ObstacleAvoidance", hb::MethodArg::none());
    EXPECT_FALSE(c.mc->CanControll);
    EXPECT_TRUE(log.contains("Did Hit"));
    EXPECT_EQ(c.anim->getFloat("Velocity"), 0);
    // The wall is centred at z = 3 and 0.2 thick, so its near face is at 2.9. A sphere of radius
    // 0.2 touches it after travelling 2.7 m.
    EXPECT_NEAR(c.mc->distanceToObstacle, 2.9f - 0.2f, 0.02f) << "wall face 2.9 m ahead, less the radius";

    wall->setActive(false);
    c.mc->ObstacleAvoidance();
    EXPECT_TRUE(c.mc->CanControll);
    EXPECT_TRUE(log.contains("Did not Hit"));
}

// A JSON value for a layer mask, whether reading it should succeed, and the resulting bits; the
// bits are ignored when it should fail.
struct MaskCase {
    const char* name;
    const char* json;
    bool ok;
    uint32_t bits;
};

class LayerMaskContent : public PlayerTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(LayerMaskContent, ReadsNumbersOrLayerNames) {
    const hb::TypeInfo* t = hb::TypeRegistry::get().find("MovementController");
    ASSERT_NE(t, nullptr);
    const hb::FieldInfo* f = t->field("WaterMask");
    ASSERT_NE(f, nullptr);
    MovementController mc;
    // 7 differs from each expected result, so a refused value that wrote something, or an accepted
    // one that wrote nothing, shows up.
    mc.WaterMask.bits = 7;
    hb::FieldContext cx;
    EXPECT_EQ(f->read(&mc, hb::Json::parse(GetParam().json), cx), GetParam().ok) << cx.error;
    EXPECT_EQ(mc.WaterMask.bits, GetParam().ok ? GetParam().bits : 7u) << "a bad value changes nothing";
}

// Names turn into bits by layer index: Water is 4 and Ground is 8, giving 16 + 256 = 272. An empty
// list is valid and clears the mask, while an unknown name, a negative number or a bare string is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Values, LayerMaskContent,
    ::testing::Values(MaskCase{"Number", "16", true, 16},
                      MaskCase{"Names", R"(["Water", "Ground"])", true, (1u << 4) | (1u << 8)},
                      MaskCase{"Empty", "[]", true, 0}, MaskCase{"UnknownName", R"(["Lava"])", false, 0},
                      MaskCase{"Negative", "-1", false, 0}, MaskCase{"Text", R"("Water")", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
