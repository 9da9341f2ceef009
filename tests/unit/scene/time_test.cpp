/*
 * Checks what happens over simulated frames to delayed calls, coroutine waits and tweens,
 * including under a changed time scale and when their object is hidden or destroyed. The tests
 * advance the clock with frames(n), where sixty frames make one second, and then read the effects
 * from a Probe's value, a Stepper's list of steps or variables captured by a tween. Frame counts
 * sit just before or after the moment under test.
 */
#include "support/fixture.h"

using namespace hb;
using hbtest::EngineTest;
using hbtest::Probe;

namespace {
// Records how far its coroutine got, so a test can tell which wait it is held at.
struct Stepper : Behaviour {
    std::vector<std::string> steps;
    bool gate = false;
    Routine run() {
        // Runs inside startRoutine, before a frame has passed; the first await is what suspends
        // it.
        steps.push_back("begin");
        co_await waitSeconds(1.0f);
        steps.push_back("after 1s");
        co_await nextFrame();
        steps.push_back("next frame");
        co_await waitUntil([this] { return gate; });
        steps.push_back("gate");
    }
};
} // namespace

TEST_F(EngineTest, DelayedCallFiresAfterScaledDelayAndUnknownNameWarns) {
    Probe* p = engine.createObject("A")->addComponent<Probe>();
    p->invoke("Bump", 1.0f);
    p->invoke("NoSuchMethod", 0.1f);
    // The warning comes from the invoke call itself, not from the moment the delay ends.
    EXPECT_TRUE(log.contains("NoSuchMethod"));
    // 59 frames are about 0.98 s, just short of the delay; two more reach 1.02 s, with a frame to
    // spare for rounding.
    frames(59);
    EXPECT_EQ(p->value, 0);
    frames(2);
    EXPECT_EQ(p->value, 1);
}

TEST_F(EngineTest, WaitsUnderPauseScaleBarelyMove) {
    Stepper* s = engine.createObject("S")->addComponent<Stepper>();
    Probe* p = s->object().addComponent<Probe>();
    engine.clock().timeScale = 0.0001f;
    s->startRoutine(s->run());
    p->invoke("Bump", 1.0f);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"begin"}));
    frames(600); // ten seconds of frames is a millisecond of game time
    EXPECT_EQ(s->steps.size(), 1u);
    EXPECT_EQ(p->value, 0);
    engine.clock().timeScale = 1;
    // Sixty frames finish the one-second wait and the 61st passes nextFrame, which leaves the
    // routine at the closed gate with three steps.
    frames(61);
    EXPECT_EQ(p->value, 1);
    EXPECT_EQ(s->steps.size(), 3u);
    s->gate = true;
    frames(1);
    EXPECT_EQ(s->steps.back(), "gate");
}

TEST_F(EngineTest, HiddenObjectsRoutinesStopForGoodButDelayedCallsStay) {
    SceneObject* o = engine.createObject("S");
    Stepper* s = o->addComponent<Stepper>();
    Probe* p = o->addComponent<Probe>();
    s->startRoutine(s->run());
    p->invoke("Bump", 0.5f);
    // Hiding ends the routine for good instead of pausing it: 1.5 s after the object returns,
    // "begin" is still the only step.
    o->setActive(false);
    frames(90);
    o->setActive(true);
    frames(90);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(p->value, 1);
}

TEST_F(EngineTest, DestroyCancelsDelayedCalls) {
    SceneObject* o = engine.createObject("A");
    Probe* p = o->addComponent<Probe>();
    p->invoke("Bump", 0.2f);
    engine.destroy(o);
    // The call was due after 12 frames, so 30 go well past it.
    frames(30); // must not touch the freed probe (ASan would tell)
    EXPECT_EQ(engine.scheduler().pendingCalls(), 0u);
}

TEST_F(EngineTest, TweensEaseLoopCompleteAndDieWithTarget) {
    SceneObject* o = engine.createObject("A");
    float v = 0;
    int done = 0;
    // Linear easing makes the value follow time: 30 frames give 5, and the 0.2 tolerance covers
    // one frame's step of about 0.17.
    engine.tweens().to(o, 0.f, 10.f, 1.0f, [&](float x) { v = x; }).ease(Ease::Linear).onComplete([&] {
        ++done;
    });
    frames(30);
    EXPECT_NEAR(v, 5.0f, 0.2f);
    frames(31);
    EXPECT_FLOAT_EQ(v, 10.0f);
    EXPECT_EQ(done, 1);

    // Yoyo twice: out and back.
    float y = -1;
    engine.tweens()
        .to(o, 0.f, 1.f, 0.5f, [&](float x) { y = x; })
        .ease(Ease::Linear)
        .loops(2, LoopType::Yoyo);
    // Each leg lasts 30 frames, so 15 is halfway out and 60 is back at the start.
    frames(15);
    EXPECT_NEAR(y, 0.5f, 0.05f);
    frames(45);
    EXPECT_FLOAT_EQ(y, 0.0f);

    // Rotation the short way: 350° to 10° passes through 0°, not 180°.
    Quat q;
    engine.tweens()
        .to(o, quatFromEuler({0, 350, 0}), quatFromEuler({0, 10, 0}), 1.0f, [&](const Quat& r) { q = r; })
        .ease(Ease::Linear);
    frames(30);
    const float yaw = eulerFromQuat(q).y;
    // Halfway along the 20° arc yaw is about 0°, which may read as slightly above 0 or slightly
    // below 360.
    EXPECT_TRUE(yaw < 1.0f || yaw > 359.0f) << yaw;

    int late = 0;
    engine.tweens().to(o, 0.f, 1.f, 1.0f, [&](float) { ++late; }).onComplete([&] { late = 1000; });
    frames(1);
    engine.destroy(o);
    frames(120);
    // Updates over these 121 frames could not add up to 1000, so reaching it would mean onComplete
    // ran after the target was gone.
    EXPECT_LT(late, 1000);
}
