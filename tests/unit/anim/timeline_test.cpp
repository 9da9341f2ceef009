/*
 * Tests the timeline component: when it starts, pauses, stops and wraps, and what its signal,
 * activation, camera and animator tracks do to other objects. Most cases create their targets,
 * build a timeline on a hidden object, show that object to start playback and then tick the engine
 * by a chosen step, so the expected time is the sum of the ticks. The last test loads the same
 * things from scene and asset files in a temporary content folder.
 */
#include "support/fixture.h"

#include "engine/anim/animator.h"
#include "engine/anim/timeline.h"
#include "engine/json/json.h"

#include <filesystem>
#include <fstream>

using namespace hb;
using hbtest::EngineTest;
using hbtest::Probe;
namespace fs = std::filesystem;

namespace {

// Holds the cut-scene object and the list that track references point into. Fill the list before
// reading tracks: references are looked up while the JSON is read, so an object added later is not
// found.
class TimelineTest : public EngineTest {
protected:
    // A hidden cut-scene object with a timeline of DURATION seconds and TRACKS (inline JSON
    // whose {"ref": n} are the objects made by the test, by index).
    Timeline* makeTimeline(float duration, const std::string& tracksJson = "{}") {
        cut = engine.createObject("CutScene");
        // Hidden before the Timeline is added, so playback cannot begin until the test has set it
        // up and shows the object.
        cut->setActive(false);
        Timeline* t = cut->addComponent<Timeline>();
        t->duration = duration;
        setTracks(t, tracksJson);
        return t;
    }
    void setTracks(Timeline* t, const std::string& tracksJson) {
        FieldContext cx;
        // An id is simply an index into the list: {"ref": 0} is the first object, and an index
        // outside the list gives null.
        cx.objectById = [this](int64_t id) -> SceneObject* {
            return id >= 0 && size_t(id) < objects.size() ? objects[id] : nullptr;
        };
        EXPECT_TRUE(readTimelineTracks(parseJson(tracksJson).value.value(), t->tracks, cx)) << cx.error;
    }
    void ticks(int n, float dt) {
        for (int i = 0; i < n; ++i)
            engine.tick(dt);
    }
    SceneObject* cut = nullptr;
    std::vector<SceneObject*> objects;
};

} // namespace

TEST_F(TimelineTest, PlaysWhenShownPauseAndResumeHoldTimeAndStopsOnceAtTheEnd) {
    Timeline* t = makeTimeline(1.0f);
    int stopped = 0;
    t->addStoppedListener([&](Timeline&) { ++stopped; });
    // Steps of 0.125 s are exact in binary, so the sums compared below carry no rounding error.
    ticks(4, 0.125f);
    EXPECT_FALSE(t->isPlaying()); // hidden: not yet
    EXPECT_EQ(t->time(), 0);

    cut->setActive(true);
    EXPECT_TRUE(t->isPlaying());
    ticks(2, 0.125f);
    EXPECT_DOUBLE_EQ(t->time(), 0.25);
    t->pause();
    ticks(4, 0.125f);
    EXPECT_DOUBLE_EQ(t->time(), 0.25);
    EXPECT_FALSE(t->isPlaying());
    t->resume();
    ticks(2, 0.125f);
    EXPECT_DOUBLE_EQ(t->time(), 0.5);
    // 0.5 s plus 8 * 0.125 s would be 1.5 s; the time is held at the 1 s duration and the listener
    // runs once, although ticks go on after the end.
    ticks(8, 0.125f);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_DOUBLE_EQ(t->time(), 1.0); // "hold": stays at the end
    EXPECT_EQ(stopped, 1);

    t->wrapMode = TimelineWrap::None;
    t->play();
    // 1.25 s of ticks covers the whole second, so the replay ends and the listener is called a
    // second time.
    ticks(10, 0.125f);
    EXPECT_EQ(t->time(), 0); // "none": back to the start
    EXPECT_EQ(stopped, 2);
    t->resume(); // not paused: nothing
    EXPECT_FALSE(t->isPlaying());
}

TEST_F(TimelineTest, SignalsFireOnceEvenWhenOneFrameJumpsOverThem) {
    Probe* p = engine.createObject("Target")->addComponent<Probe>();
    objects = {&p->object()};
    // The signal at 0 is listed last, so firing must not depend on list order. The second entry
    // names no component, and its method is still found on the target. Add raises the value by its
    // argument, Bump by 1.
    Timeline* t = makeTimeline(2.0f, R"({"signals": [
        {"time": 0.5, "target": {"ref": 0}, "component": "Probe", "method": "Add", "arg": 10},
        {"time": 0.55, "target": {"ref": 0}, "method": "Bump"},
        {"time": 0.0, "target": {"ref": 0}, "component": "Probe", "method": "Bump"}]})");
    cut->setActive(true);
    engine.tick(0.25f);
    EXPECT_EQ(p->value, 1); // the signal at 0
    // The time goes from 0.25 to about 0.58 s, past 0.5 and 0.55 in a single frame: 1 + 10 + 1 =
    // 12.
    engine.tick(1.0f);      // clamped to a third of a second, over both signals
    EXPECT_EQ(p->value, 12);
    ticks(10, 0.25f);
    EXPECT_EQ(p->value, 12);
    // A new play arms all three signals again and adds another 12.
    t->play(); // once per play
    ticks(10, 0.25f);
    EXPECT_EQ(p->value, 24);
}

TEST_F(TimelineTest, ASignalThatPausesHoldsAtItsOwnTime) {
    Timeline* t = makeTimeline(3.0f);
    // The target is the object that makeTimeline has just created, so the tracks can only be read
    // afterwards, in a separate step.
    objects = {cut}; // the timeline pauses itself
    setTracks(
        t,
        R"({"signals": [{"time": 1.0, "target": {"ref": 0}, "component": "Timeline", "method": "Pause"}]})");
    cut->setActive(true);
    // The fourth tick goes from 0.9 to 1.2 s and crosses the signal. The time must stop at 1.0,
    // not 1.2, and the fifth tick must not move it.
    ticks(5, 0.3f);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_DOUBLE_EQ(t->time(), 1.0);
    // Resuming at exactly 1.0 must not fire the signal again, or the timeline would pause at once
    // and never reach 1.25.
    t->resume();
    engine.tick(0.25f);
    EXPECT_DOUBLE_EQ(t->time(), 1.25);
    EXPECT_TRUE(t->isPlaying());
}

TEST_F(TimelineTest, ActivationTrackShowsInsideItsRangeAndHidesOutside) {
    SceneObject* banner = engine.createObject("Banner");
    objects = {banner};
    makeTimeline(2.0f,
                 R"({"activation": [{"target": {"ref": 0}, "ranges": [[0.5, 1.0]], "after": "active"}]})");
    cut->setActive(true);
    // At 0.25 s the range has not begun, so the track hides a banner that was visible before
    // playback.
    engine.tick(0.25f);
    EXPECT_FALSE(banner->activeSelf());
    // The checks fall at 0.75 s, inside the range, and then at 1.25 s, beyond it.
    ticks(2, 0.25f);
    EXPECT_TRUE(banner->activeSelf());
    ticks(2, 0.25f);
    EXPECT_FALSE(banner->activeSelf());
    ticks(4, 0.25f); // the end: "after" leaves it shown
    EXPECT_TRUE(banner->activeSelf());
}

TEST_F(TimelineTest, CameraPathPassesThroughItsKeyframes) {
    SceneObject* cam = engine.createObject("CutCamera");
    objects = {cam};
    makeTimeline(2.0f, R"({"camera": [{"target": {"ref": 0}, "keys": [
        {"time": 0, "position": [0, 1, 0], "rotation": [0, 0, 0]},
        {"time": 1, "position": [10, 1, 0], "rotation": [0, 90, 0]},
        {"time": 2, "position": [10, 1, 10], "rotation": [20, 90, 0]}]}]})");
    cut->setActive(true);
    engine.tick(0.125f); // the first frame starts near the first key
    EXPECT_LT(cam->transform.position().x, 2);
    ticks(1, 0.125f);
    // The time is now 0.5 s. The bounds on x are loose, so they fix the direction of travel but
    // not the exact easing between keys.
    engine.tick(0.25f);
    const Vec3 mid = cam->transform.position(); // half way along the first leg
    EXPECT_GT(mid.x, 2);
    EXPECT_LT(mid.x, 10);
    EXPECT_NEAR(mid.y, 1, 1e-4);
    // Lands on 1.0 s, the time of the second key, where position and yaw must match that key
    // closely.
    ticks(2, 0.25f);
    EXPECT_NEAR(glm::distance(cam->transform.position(), Vec3(10, 1, 0)), 0, 1e-4);
    EXPECT_NEAR(cam->transform.eulerAngles().y, 90, 1e-2);
    // Runs to 3 s, past the last key at 2 s; the camera must stay on that key's pose.
    ticks(8, 0.25f);
    EXPECT_NEAR(glm::distance(cam->transform.position(), Vec3(10, 1, 10)), 0, 1e-4);
    EXPECT_NEAR(cam->transform.eulerAngles().x, 20, 1e-2);
}

TEST_F(TimelineTest, PauseTimeScaleAlmostStopsItUnlessUnscaled) {
    Timeline* t = makeTimeline(5.0f);
    cut->setActive(true);
    Time::setTimeScale(0.0001f);
    // One second of ticks at this scale is only 0.0001 s of game time, so the timeline creeps
    // forward but still counts as playing.
    ticks(60, 1.0f / 60);
    EXPECT_LT(t->time(), 0.001);
    EXPECT_TRUE(t->isPlaying());
    // Switched during playback: the same 60 ticks now add a full second.
    t->unscaledTime = true;
    ticks(60, 1.0f / 60);
    EXPECT_NEAR(t->time(), 1.0, 0.01);
}

TEST_F(TimelineTest, AnimatorKeysSetParametersOfActorsInTheScene) {
    SceneObject* maid = engine.createObject("Maid");
    Animator* a = maid->addComponent<Animator>();
    std::string err;
    // No default state is named, so the actor starts in the first one, Idle, and only the Talking
    // key can take it to Talk.
    a->setController(parseAnimatorController(parseJson(R"({
        "parameters": [{"name": "Talking", "type": "bool"}, {"name": "wave", "type": "trigger"}],
        "states": [{"name": "Idle"}, {"name": "Talk"}],
        "transitions": [{"from": "Idle", "to": "Talk", "conditions": [{"parameter": "Talking", "mode": "true"}]}]})")
                                                 .value.value(),
                                             "actor", err));
    objects = {maid};
    // The second key has no value because its parameter is a trigger. No transition uses that
    // trigger, so it is still set when checked.
    makeTimeline(1.0f,
                 R"({"animator": [{"time": 0.5, "target": {"ref": 0}, "parameter": "Talking", "value": true},
                                        {"time": 0.5, "target": {"ref": 0}, "parameter": "wave"}]})");
    cut->setActive(true);
    ticks(1, 0.25f);
    EXPECT_FALSE(a->getBool("Talking"));
    ticks(2, 0.25f);
    EXPECT_TRUE(a->getBool("Talking"));
    EXPECT_TRUE(a->getTrigger("wave"));
    EXPECT_TRUE(a->isInState("Talk"));
}

TEST_F(EngineTest, TimelineFromSceneContentUsesAnAssetWithBindingsAndReportsBadTracks) {
    // The process id in the folder name keeps test runs at the same time from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("hb_anim_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "timelines");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Cut", "BadCut"]})";
    std::ofstream(dir / "timelines/intro.json") << R"({"tracks": {
        "camera": [{"binding": "Cam", "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 2, "position": [4, 0, 0]}]}],
        "signals": [{"time": 1, "binding": "Cam", "method": "Bump"}]}})";
    std::ofstream(dir / "scenes/Cut.json") << R"({"objects": [
        {"id": 1, "name": "Cam", "components": [{"type": "Probe"}]},
        {"id": 2, "name": "Intro", "active": false, "components": [{"type": "Timeline", "asset": "timelines/intro.json",
            "wrapMode": "none", "bindings": [{"name": "Cam", "target": {"ref": 1}}],
            "onStopped": [{"target": {"ref": 1}, "component": "Probe", "method": "Add", "arg": 100}]}]}]})";
    std::ofstream(dir / "scenes/BadCut.json") << R"({"objects": [
        {"name": "Intro", "components": [{"type": "Timeline", "tracks": {"camera": [{"keys": []}]}}]}]})";
    setContentRoot(dir.string());

    ASSERT_TRUE(engine.loadSceneImmediate("Cut"));
    SceneObject* intro = engine.findByPath("Intro");
    Probe* cam = engine.findByPath("Cam")->getComponent<Probe>();
    // The object is inactive in the scene, so showing it here starts playback.
    intro->setActive(true);
    Timeline* t = intro->getComponent<Timeline>();
    EXPECT_FLOAT_EQ(t->length(), 2.0f); // from the asset's last key
    // Calls the methods by name, as signals in content do. No tick has run yet, so the timeline
    // pauses and resumes at time 0.
    callMethod(*t, "Pause", MethodArg::none());
    EXPECT_FALSE(t->isPlaying());
    callMethod(*t, "Resume", MethodArg::none());
    // One second in all: the camera is half way from x = 0 to x = 4, and the signal at 1 s has
    // fired once.
    for (int i = 0; i < 4; ++i)
        engine.tick(0.25f);
    EXPECT_NEAR(cam->object().transform.position().x, 2, 1e-4);
    EXPECT_EQ(cam->value, 1);
    // Reaches the 2 s end: onStopped adds 100 to the 1 already there, and the "none" wrap mode
    // returns the time to 0.
    for (int i = 0; i < 4; ++i)
        engine.tick(0.25f);
    EXPECT_EQ(cam->value, 101); // onStopped ran
    EXPECT_EQ(t->time(), 0);

    // The camera entry says nothing about what it moves, so the whole scene load fails and the log
    // names the faulty track.
    EXPECT_FALSE(engine.loadSceneImmediate("BadCut"));
    EXPECT_TRUE(log.contains("camera[0]: needs a \"target\" or a \"binding\""));
    // The content root is shared by the whole process, so it is pointed back at the real content
    // before the folder is removed.
    setContentRoot(HB_CONTENT_DIR);
    fs::remove_all(dir);
}
