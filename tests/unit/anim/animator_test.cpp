/*
 * Tests how the animator turns parameters into states and bone poses, and how blend shapes add
 * their own offsets beside the pose. The AnimatorTest cases build a small cat hierarchy driven by
 * the inline controller; they set parameters, step frames, then read states, bone transforms and
 * captured log lines. A parameter moves the state machine only when a frame runs, so the number of
 * frames between a set and a check is part of the case. The last two tests use shipped controllers
 * and shape sets instead.
 */
#include "support/fixture.h"

#include "engine/anim/animator.h"
#include "engine/anim/blend_shapes.h"
#include "engine/json/json.h"

using namespace hb;
using hbtest::EngineTest;

namespace {

// A tiny quadruped: Cat / Body / {LegFL, Head, Tail}. The tail is named by no pose.
const char* kController = R"({
  "parameters": [
    {"name": "Velocity", "type": "float"}, {"name": "Lives", "type": "int", "default": 9},
    {"name": "Walking", "type": "bool"}, {"name": "jump", "type": "trigger"}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "pose": "t_idle"}, {"name": "Walk", "pose": "t_walk"},
    {"name": "Jump", "pose": "t_jump"}
  ],
  "transitions": [
    {"from": "any", "to": "Jump", "conditions": [{"parameter": "jump", "mode": "trigger"}], "blend": 0},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walking", "mode": "true"}], "blend": 0.5},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Walking", "mode": "false"}], "blend": 0},
    {"from": "Jump", "to": "Idle", "exitTime": 1, "blend": 0}
  ],
  "poses": {
    "t_idle": {"bones": {"Body/Head": {"rotation": {"x": 10}}}},
    "t_walk": {"bones": {"Body/LegFL": {"rotation": {"x": {"offset": 40}}}}},
    "t_jump": {"loop": false, "bones": {"Body": {"position": {"y": {"keys": [[0, 0], [0.25, 0.5], [0.5, 0]]}}}}}
  }
})";

// Builds the object tree whose names match the bone paths in the controller: a path such as
// "Body/LegFL" is relative to the object that carries the Animator, so Cat itself is not named in
// it. Renaming an object here detaches it from its pose.
class AnimatorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        cat = engine.createObject("Cat");
        body = engine.createObject("Body", cat);
        leg = engine.createObject("LegFL", body);
        head = engine.createObject("Head", body);
        tail = engine.createObject("Tail", body);
        tail->transform.setLocalEulerAngles({0, 30, 0});
        tailRest = tail->transform.localRotation;
        anim = cat->addComponent<Animator>();
        std::string err;
        auto c = parseAnimatorController(*parseJson(kController).value, "test", err);
        ASSERT_TRUE(c) << err;
        anim->setController(c);
    }
    // Folds the x angle into a signed value around zero, so a small backward tilt reads as -10 and
    // not 350 and can be compared with EXPECT_NEAR.
    static float pitch(SceneObject* o) { return deltaAngle(0, o->transform.localEulerAngles().x); }

    SceneObject *cat, *body, *leg, *head, *tail;
    Quat tailRest;
    Animator* anim = nullptr;
};

} // namespace

TEST_F(AnimatorTest, ParametersByNameAndIdWithOneWarningPerUnknownName) {
    EXPECT_EQ(Animator::stringToHash("a"), int(0xe40c292cu)); // FNV-1a: the same in every run
    EXPECT_EQ(anim->getInteger("Lives"), 9);                  // content default
    anim->setFloat(Animator::stringToHash("Velocity"), 0.5f);
    anim->setInteger("Lives", 3);
    anim->setBool(Animator::stringToHash("Walking"), true);
    anim->setTrigger("jump");
    EXPECT_FLOAT_EQ(anim->getFloat("Velocity"), 0.5f);
    EXPECT_EQ(anim->getInteger(Animator::stringToHash("Lives")), 3);
    EXPECT_TRUE(anim->getBool("Walking"));
    EXPECT_TRUE(anim->getTrigger("jump"));
    anim->resetTrigger(Animator::stringToHash("jump"));
    EXPECT_FALSE(anim->getTrigger("jump"));

    // Three uses of the same unknown name, two writes and a read, must leave one log line, and the
    // unknown id behaves the same way. An unknown bool reads as false.
    anim->setFloat("Nope", 1);
    anim->setBool("Nope", true);
    EXPECT_FALSE(anim->getBool("Nope"));
    anim->setTrigger(12345);
    anim->setTrigger(12345);
    anim->setFloat("Walking", 2); // wrong kind: refused, the bool keeps its value
    EXPECT_TRUE(anim->getBool("Walking"));
    EXPECT_EQ(log.count("'Nope' does not exist"), 1);
    EXPECT_EQ(log.count("id 12345 does not exist"), 1);
    EXPECT_EQ(log.count("'Walking' is a bool, not a float"), 1);

    // SetParameter takes "name=value" text and reads the value by the parameter's declared type.
    // "x" is no int, so Lives keeps the 3 set above.
    anim->SetParameter("Velocity=0.25");
    anim->SetParameter("Walking=false");
    anim->SetParameter("Lives=x");
    EXPECT_FLOAT_EQ(anim->getFloat("Velocity"), 0.25f);
    EXPECT_FALSE(anim->getBool("Walking"));
    EXPECT_EQ(anim->getInteger("Lives"), 3);
    EXPECT_TRUE(log.contains("'x' is not a value for int parameter 'Lives'"));
}

TEST_F(AnimatorTest, BoolTransitionAndTriggerConsumedByItsTransition) {
    EXPECT_TRUE(anim->isInState("Idle"));
    anim->setBool("Walking", true);
    // One frame is enough to enter Walk: the new state counts as current from the start of its 0.5
    // s blend, not from the end.
    frames(1);
    EXPECT_TRUE(anim->isInState("Walk"));
    EXPECT_TRUE(anim->isInTransition());
    EXPECT_EQ(anim->state, "Walk");

    // The transition from "any" is taken although the Idle to Walk blend is still running.
    anim->setTrigger("jump");
    frames(1);
    EXPECT_TRUE(anim->isInState("Jump"));
    EXPECT_FALSE(anim->getTrigger("jump")); // consumed: no second jump from the same trigger
    // 20 frames are about 0.33 s of the 0.5 s jump, so the normalized time is near 0.67: past the
    // half, but short of the exit time 1.
    frames(20);                             // the half-second one-shot ends, exit time 1
    EXPECT_TRUE(anim->isInState("Jump"));
    EXPECT_GT(anim->normalizedTime(), 0.5f);
    // Cleared before the jump ends; left true, it would send Idle straight on to Walk. The next 20
    // frames bring the total to about 0.67 s, past the end of the jump.
    anim->setBool("Walking", false);
    frames(20);
    EXPECT_TRUE(anim->isInState("Idle"));
    anim->setBool("Walking", true);
    frames(1);
    EXPECT_TRUE(anim->isInState("Walk"));

    // Enters the state directly, with no trigger set and no frame run.
    anim->play("Jump");
    EXPECT_TRUE(anim->isInState("Jump"));
    anim->play("Nowhere");
    EXPECT_TRUE(log.contains("no state 'Nowhere'"));
}

TEST_F(AnimatorTest, BlendPassesThroughIntermediateRotationsAndUnnamedBonesStayAtRest) {
    // Lets the Idle pose reach the bones first, so the blend starts from a head at 10 degrees and
    // a leg at 0.
    frames(2);
    EXPECT_NEAR(pitch(head), 10, 0.01);
    EXPECT_NEAR(pitch(leg), 0, 0.01);
    anim->setBool("Walking", true);
    frames(16); // ~a quarter second into the half-second blend
    // 16 frames are about 0.27 s, or 53% of the blend: an even blend puts the leg near 21 degrees
    // and the head near 4.7. The wide bounds leave room for a frame more or less, yet still rule
    // out a jump to either end.
    const float mid = pitch(leg);
    EXPECT_GT(mid, 12);
    EXPECT_LT(mid, 28);
    EXPECT_GT(pitch(head), 2); // the idle pose fades out at the same time
    EXPECT_LT(pitch(head), 8);
    // 46 frames in all, about 0.77 s, so the 0.5 s blend is over.
    frames(30);
    EXPECT_FALSE(anim->isInTransition());
    EXPECT_NEAR(pitch(leg), 40, 0.01);
    EXPECT_NEAR(pitch(head), 0, 0.01); // named by the old pose only: back at rest
    EXPECT_LT(std::abs(glm::dot(tail->transform.localRotation, tailRest)) - 1, 1e-5);
    EXPECT_EQ(body->transform.localPosition, Vec3(0));
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPoseButTakesParameters) {
    anim->setBool("Walking", true);
    // Long enough to finish the 0.5 s blend, so the held pose is the full 40 degrees.
    frames(40);
    anim->setEnabled(false);
    // The value is stored while the animator is disabled, but no transition is taken until it is
    // enabled again. Walk to Idle has a blend of 0, so the first enabled frame then drops the leg
    // from 40 to 0.
    anim->setBool("Walking", false);
    frames(10);
    EXPECT_TRUE(anim->isInState("Walk"));
    EXPECT_NEAR(pitch(leg), 40, 0.01);
    anim->setEnabled(true);
    frames(1);
    EXPECT_TRUE(anim->isInState("Idle"));
    EXPECT_NEAR(pitch(leg), 0, 0.01);
}

TEST_F(AnimatorTest, BlendShapesWeighBonesBesideThePose) {
    SceneObject* eye = engine.createObject("EyeL", head);
    // A rest scale other than 1 shows that a shape's scale offset is a share of the rest scale:
    // 0.1 * (1 - 0.9) gives the 0.01 expected below, where plain addition would give -0.8.
    eye->transform.localScale = Vec3(0.1f);
    BlendShapes* shapes = cat->addComponent<BlendShapes>();
    Json set = parseJson(R"([{"name": "Blink", "bones": {"Body/Head/EyeL": {"scale": {"y": -0.9}}}},
                             {"name": "Squash", "bones": {"Body": {"scale": {"y": -0.5}}}}])")
                   .value.value();
    shapes->setShapeSet(parseBlendShapeSet(set, "test"));
    // Weights run from 0 to 100, and a shape is addressed by name or by its index in the set, here
    // Blink 0 and Squash 1.
    shapes->setBlendShapeWeight("Blink", 150); // clamped
    shapes->setBlendShapeWeight(1, 50);
    EXPECT_FLOAT_EQ(shapes->getBlendShapeWeight(0), 100);
    EXPECT_FLOAT_EQ(shapes->getBlendShapeWeight("Squash"), 50);
    frames(1);
    EXPECT_NEAR(eye->transform.localScale.y, 0.01f, 1e-5);
    EXPECT_NEAR(eye->transform.localScale.x, 0.1f, 1e-5);
    // Half the weight applies half the offset: 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(body->transform.localScale.y, 0.75f, 1e-5);
    EXPECT_NEAR(pitch(head), 10, 0.01); // the pose still plays
    // The text form of the same setter. At weight 0 the eye must return to its rest scale, not
    // stay where the last frame left it.
    shapes->SetWeight("Blink=0");
    frames(1);
    EXPECT_NEAR(eye->transform.localScale.y, 0.1f, 1e-5);
    shapes->setBlendShapeWeight("Wink", 10);
    shapes->setBlendShapeWeight(7, 10);
    EXPECT_TRUE(log.contains("no blend shape 'Wink'"));
    EXPECT_TRUE(log.contains("no blend shape with index 7"));
}

TEST_F(AnimatorTest, ShapesAddedOrRemovedLaterAndBonesTurnedByOthersAreRewrittenNextFrame) {
    frames(1); // looked for shapes: none yet
    BlendShapes* shapes = cat->addComponent<BlendShapes>();
    Json set = parseJson(R"([{"name": "Squash", "bones": {"Body": {"scale": {"y": -0.5}}}}])").value.value();
    shapes->setShapeSet(parseBlendShapeSet(set, "test"));
    shapes->setBlendShapeWeight("Squash", 50);
    // The animator has already run a frame without shapes, so this passes only if it notices a
    // component added later.
    frames(1);
    EXPECT_NEAR(body->transform.localScale.y, 0.75f, 1e-5);
    // With its shapes gone, the body must go back to its rest scale and not keep the squashed
    // 0.75.
    engine.destroy(shapes);
    frames(2);
    EXPECT_EQ(body->transform.localScale, Vec3(1));
    // A held pose is written again every frame, bit for bit what its offsets give.
    anim->setBool("Walking", true);
    // Finishes the blend into Walk, so the leg is held at exactly the pose's offset when the
    // animator is disabled.
    frames(40);
    anim->setEnabled(false);
    const Quat held = leg->transform.localRotation;
    // Compared exactly: an identity rest rotation times the 40 degree offset. Building the
    // expected value in the same form keeps the floating-point result equal.
    EXPECT_EQ(held, Quat(1, 0, 0, 0) * quatFromEuler({40, 0, 0}));
    // Turns the leg by half a turn from outside, and the next frame must undo it although the
    // animator is disabled. The second round shows that the rewrite is repeated, not done once.
    for (int i = 0; i < 2; ++i) {
        leg->transform.localRotation = Quat(0, 0, 1, 0);
        frames(1);
        EXPECT_EQ(leg->transform.localRotation, held);
    }
}

// The shipped controllers must read cleanly and reach their poses.
TEST_F(EngineTest, ShippedControllersLoadWithEveryPoseAndDriveByTheirParameters) {
    setContentRoot(HB_CONTENT_DIR);
    clearAnimationContent();
    for (const char* name : {"cat", "maid", "opponent", "door_swing"}) {
        auto c = loadAnimatorController(name);
        ASSERT_TRUE(c) << name;
        // A state may name no pose at all; one that names a pose must have it resolved.
        for (auto& s : c->states)
            EXPECT_TRUE(s.poseName.empty() || s.pose) << name << " " << s.name;
    }
    // Warnings are allowed here, errors are not.
    for (auto& l : log.lines())
        EXPECT_LT(int(l.level), int(LogLevel::Error)) << l.text;

    SceneObject* cat = engine.createObject("Cat");
    Animator* a = cat->addComponent<Animator>();
    a->controller = "cat";
    a->setController(loadAnimatorController("cat"));
    a->setBool("IsGrounded", true);
    a->setFloat("Velocity", 1);
    frames(5);
    EXPECT_TRUE(a->isInState("Walk"));
    a->setBool("IsRunning", true);
    frames(5);
    EXPECT_TRUE(a->isInState("Run"));
    // Die is entered from Run, and the jump trigger set afterwards must not lead out of it, even
    // after another second of frames.
    a->setTrigger("Die");
    frames(2);
    a->setTrigger("jump"); // the dead stay down
    frames(60);
    EXPECT_TRUE(a->isInState("Die"));
}

// The fridge flow: a prop's animator waits disabled at rest, opens once enabled and stays open;
// a pulsing effect object without an animator moves its own shape bones.
TEST_F(EngineTest, PropAnimatorOpensWhenEnabledAndLoneBlendShapesMoveTheirBones) {
    setContentRoot(HB_CONTENT_DIR);
    clearAnimationContent();
    SceneObject* fridge = engine.createObject("Frige");
    SceneObject* door = engine.createObject("Door", fridge);
    Animator* a = fridge->addComponent<Animator>();
    // Disabled before it gets its controller, so the 30 frames below must leave the door shut.
    a->setEnabled(false);
    a->setController(loadAnimatorController("door_swing"));
    frames(30);
    EXPECT_NEAR(door->transform.localEulerAngles().y, 0, 0.01);
    a->setEnabled(true);
    frames(80);
    // The swing has had 80 frames, about 1.3 s, to finish. Disabling the animator must keep the
    // door open, not return it to rest.
    a->setEnabled(false);
    frames(10);
    // deltaAngle gives the signed angle, so a yaw stored as 260 degrees reads as -100.
    EXPECT_NEAR(deltaAngle(0, door->transform.localEulerAngles().y), -100, 0.5);

    SceneObject* glow = engine.createObject("Glow");
    SceneObject* shape = engine.createObject("Shape", glow);
    BlendShapes* b = glow->addComponent<BlendShapes>();
    b->setShapeSet(loadBlendShapeSet("pulse"));
    ASSERT_EQ(b->shapeCount(), 3);
    b->setBlendShapeWeight(0, 50);
    b->setBlendShapeWeight(2, 100);
    frames(1);
    EXPECT_NEAR(shape->transform.localScale.x, 1.15f, 1e-5);
    EXPECT_NEAR(shape->transform.localPosition.y, 0.2f, 1e-5);
    // Only the shape at index 2 is taken back to 0; the position it moved must return to rest with
    // it.
    b->setBlendShapeWeight(2, 0);
    frames(1);
    EXPECT_NEAR(shape->transform.localPosition.y, 0, 1e-5);
    for (const char* set : {"cat_face", "biped_face"})
        EXPECT_TRUE(loadBlendShapeSet(set)) << set;
    // Stricter than the test above: a single warning fails this one.
    for (auto& l : log.lines())
        EXPECT_LT(int(l.level), int(LogLevel::Warning)) << l.text;
}
