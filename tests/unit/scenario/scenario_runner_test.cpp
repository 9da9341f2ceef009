/*
 * Runs short text scripts, one step a line, against a live engine and checks what they read,
 * write, hold and report. The fixture puts a Bag on an object called Shelf; steps reach its
 * members by the names registered below, so a test can check a write both from the script and
 * through the bag pointer. The run helper loads a script and steps the engine until the script
 * ends, fails or uses up its frames. Tests about error text build their own runner and call
 * beginFrame by hand.
 */
#include "support/fixture.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/scenario/scenario.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/record_codec.h"

using namespace hb;
using hbtest::EngineTest;

namespace {

struct Pocket {
    HB_INLINE_RECORD;
    int32_t coins = 1;
    std::vector<int32_t> notes{5, 10};
};
struct Purse {
    int32_t coins = 2;
    // Elements of vector<bool> are packed bits with no bool to point at, so writing
    // purse.unlocked.2 cannot go through a plain bool pointer as other elements could.
    std::vector<bool> unlocked{false, false, false};
};

// A behaviour with a list, an inline record and a shared record, as the game's managers have.
struct Bag : Behaviour {
    std::vector<int32_t> items{1, 2, 3};
    Pocket pocket;
    std::shared_ptr<Purse> purse = std::make_shared<Purse>();
    // Stays false until the start hook runs, which lets a script tell whether its first step came
    // before or after it.
    bool started = false;
    void start() override { started = true; }
};

} // namespace

HB_TYPE(Pocket) {
    t.field("coins", &Pocket::coins);
    t.field("notes", &Pocket::notes);
}
HB_TYPE(Purse) {
    t.field("coins", &Purse::coins);
    t.field("unlocked", &Purse::unlocked);
}
HB_TYPE(Bag) {
    t.field("items", &Bag::items);
    t.field("pocket", &Bag::pocket);
    t.field("purse", &Bag::purse);
    t.field("started", &Bag::started);
}

namespace {

class ScenarioRunnerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        setContentRoot(HB_CONTENT_DIR); // the shipped animator controllers
        bag = engine.createObject("Shelf")->addComponent<Bag>();
        runner = &engine.module<ScenarioRunner>();
        // Printed text is gathered here so tests can inspect what a dump step writes.
        runner->print = [this](const std::string& s) { printed.push_back(s); };
    }
    // Loads SCRIPT and runs frames until it ends or FRAMES have passed.
    void run(const std::string& script, int frames = 10) {
        // A failed assertion leaves only this helper, so the calling test still goes on to its own
        // checks.
        ASSERT_TRUE(runner->load(script, "t.scenario")) << runner->error();
        // Using up the frames is not reported here: finished and failed are then both false, which
        // is why tests that need a complete run check finished themselves.
        for (int i = 0; i < frames && !runner->finished() && !runner->failed(); ++i)
            EngineTest::frames(1);
    }
    Bag* bag = nullptr;
    ScenarioRunner* runner = nullptr;
    std::vector<std::string> printed;
};

struct BadStep {
    std::string script;
    std::string said; // beside "t.scenario:LINE:"
    // The two-line case sets 2, because its first step passes and the error must name the second
    // line.
    int line = 1;
};

// A depth of 3 gives [[[]]]. In the cases below 500 levels still parse and fail only as a
// mismatch, while 100000 must be turned down as invalid JSON.
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

TEST_F(ScenarioRunnerTest, BadStepsFailWithOneLineNamingFileAndLine) {
    const BadStep cases[] = {
        {"expect Shelf:Bag items.99999999999999999999 1", "no '99999999999999999999' inside field 'items'"},
        {"expect Shelf:Bag purse.unlocked.-1 true", "no '-1' inside field 'purse'"},
        {"wait-frames 1e300", "whole number of frames"},
        {"wait-frames 2.5", "whole number of frames"},
        {"press-key 1e300", "key code"},
        {"hold-key -4 1", "key code"},
        {"expect Shelf:Bag items " + nested(100000), "not valid JSON"},
        {"expect Shelf:Bag items " + nested(500), "actual [1,2,3]"},
        {"log ok\nwait-until Shelf:Bag items.0 5 5", "'5' is not a comparison", 2},
        {"expect @Nothing items 1", "no registered type 'Nothing'"},
        {"expect Shelf:Bag items.0 1 0.5", "only '~' takes a tolerance"},
        {"set Shelf:Bag items.7 1", "no '7' inside field 'items'"},
        {"set Shelf active maybe", "expected true or false"},
        {"set Shelf:Bag pocket.coins 1.5", "expected an integer"},
        {"release Horizontal", "nothing holds 'Horizontal'"},
        {"expect-absent Shelf:Bag", "'Shelf:Bag' is present"},
        {"expect-absent Shelf:Nothing", "no registered type 'Nothing'"},
        {"set @Time timeScale 2", "read, not set"},
    };
    for (const BadStep& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 80));
        ScenarioRunner r;
        // Loading accepts every one of these scripts; the mistake comes out only when the step
        // runs.
        ASSERT_TRUE(r.load(c.script, "t.scenario"));
        for (int i = 0; i < 3 && !r.failed(); ++i)
            r.beginFrame(0);
        ASSERT_TRUE(r.failed());
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test, for example "t.scenario:2: step '" for the two-line case.
        EXPECT_EQ(r.error().rfind("t.scenario:" + std::to_string(c.line) + ": step '", 0), 0u) << r.error();
        // The message is cut to 300 characters because some of the scripts are huge.
        EXPECT_NE(r.error().find(c.said), std::string::npos) << r.error().substr(0, 300);
        EXPECT_EQ(r.error().find('\n'), std::string::npos);
    }
}

// Steps of the first frame see the objects after their start hooks (the game reads its save in
// one), not the values the content gave them.
TEST_F(ScenarioRunnerTest, FirstStepsRunAfterTheFirstFramesStarts) {
    run("expect Shelf:Bag started true\n");
    EXPECT_FALSE(runner->failed()) << runner->error();
    EXPECT_TRUE(runner->finished());
}

TEST_F(ScenarioRunnerTest, HoldsRunBesideTheStepsUntilTheirTimeOrARelease) {
    std::vector<std::string> events;
    ScenarioHooks hooks;
    // The value is cut to a whole number, so an axis at 1 is recorded as "Vertical=1".
    hooks.setAxis = [&](const std::string& n, float v) {
        events.push_back(n + "=" + std::to_string(int(v)));
    };
    hooks.clearAxis = [&](const std::string& n) { events.push_back(n + " off"); };
    hooks.holdKey = [&](int code, bool on) {
        events.push_back(std::to_string(code) + (on ? " down" : " up"));
    };
    runner->setHooks(hooks);
    // Walk while running: both holds start in the same frame; the release ends the walk early.
    run("hold-axis Vertical 1\nhold-key 304 0.5\nlog both\nwait 0.25\nrelease Vertical\nwait 0.5\n"
        "hold-key 32 1\nhold-key 32 0.1\nwait 0.2\nexpect-log both\n",
        120);
    EXPECT_FALSE(runner->failed()) << runner->error();
    EXPECT_TRUE(runner->finished());
    // The release at 0.25 seconds comes before key 304's half second is over, so the axis goes off
    // first. The second hold of key 32 reports down again but only one up follows: its 0.1 seconds
    // replace the earlier full second. The waits total 0.95 seconds, hence the larger frame limit
    // above.
    const std::vector<std::string> want = {"Vertical=1", "304 down", "Vertical off", "304 up",
                                           "32 down",    "32 down",  "32 up"};
    EXPECT_EQ(events, want);
}

TEST_F(ScenarioRunnerTest, SetWritesInsideListsAndRecordsAndKeepsSharedRecordsShared) {
    const Purse* shared = bag->purse.get();
    run("set Shelf:Bag items.1 20\nset Shelf:Bag pocket.coins 7\nset Shelf:Bag pocket.notes.0 50\n"
        "set @Bag purse.coins 300\nset @Bag purse.unlocked.2 true\n"
        "expect @Bag purse.coins 300\nexpect @Bag purse.unlocked [false,false,true]\n");
    EXPECT_FALSE(runner->failed()) << runner->error();
    EXPECT_EQ(bag->items, (std::vector<int32_t>{1, 20, 3}));
    EXPECT_EQ(bag->pocket.coins, 7);
    EXPECT_EQ(bag->pocket.notes, (std::vector<int32_t>{50, 10}));
    // A new Purse with equal values would pass the other checks but cut off whoever else holds the
    // old one, so the address is compared too.
    EXPECT_EQ(bag->purse.get(), shared);
    EXPECT_EQ(bag->purse->coins, 300);
    EXPECT_EQ(bag->purse->unlocked, (std::vector<bool>{false, false, true}));
}

TEST_F(ScenarioRunnerTest, AbsenceTimeScaleAnimatorAndAudioAreObservable) {
    SceneObject* cat = engine.createObject("Cat");
    Animator* anim = cat->addComponent<Animator>();
    anim->setController(loadAnimatorController("cat"));
    anim->setFloat("Velocity", 0.5f);
    cat->addComponent<AudioSource>();
    // 0.25 and 0.5 are exact in binary floating point, so the script can compare them without a
    // tolerance.
    engine.clock().timeScale = 0.25f;
    run("expect-absent Nowhere\nexpect-absent Cat:Bag\nexpect-absent Shelf/Child\n"
        "expect @Time timeScale 0.25\nexpect @Time frameCount >= 2\n"
        "expect Cat:Animator parameters.Velocity 0.5\nexpect Cat:Animator parameters.IsGrounded true\n"
        "expect Cat:AudioSource isPlaying false\ndump @Time\n");
    EXPECT_FALSE(runner->failed()) << runner->error();
    // Only the dump step prints; the passing expect steps before it add nothing.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("\"timeScale\":0.25"), std::string::npos) << printed[0];

    // Read-only fields can be read, never set, by scenarios and content alike.
    ScenarioRunner setter;
    // The script loads without complaint, and the write is refused when the step runs.
    ASSERT_TRUE(setter.load("set Cat:AudioSource isPlaying true\n", "ro.scenario"));
    setter.beginFrame(0);
    setter.beginFrame(0);
    ASSERT_TRUE(setter.failed());
    EXPECT_NE(setter.error().find("read-only"), std::string::npos) << setter.error();
}

TEST_F(ScenarioRunnerTest, AScreenshotWithNothingRenderedIsSkippedWithANote) {
    ScenarioHooks hooks;
    hooks.screenshot = [](const std::string&) { return false; }; // headless: no window to read
    runner->setHooks(hooks);
    run("screenshot shot.png\n");
    EXPECT_FALSE(runner->failed()) << runner->error();
    // A hook that returns false leads to a log note, not a failed script.
    EXPECT_TRUE(log.contains("Scenario screenshot 'shot.png' skipped"));
}

TEST_F(ScenarioRunnerTest, AWaitOnATypeFollowsTheFirstLiveOneOfItAsOthersComeAndGo) {
    // Loaded directly instead of through run, since the objects have to change between frames
    // while the wait is pending.
    ASSERT_TRUE(runner->load("wait-until @Bag pocket.coins == 9 5\n", "t.scenario")) << runner->error();
    frames(3);
    // A later Bag that already holds the answer does not take over from the first one...
    Bag* later = engine.createObject("Box")->addComponent<Bag>();
    // If the wait accepted any matching Bag, it would end in the next frames.
    later->pocket.coins = 9;
    frames(3);
    EXPECT_FALSE(runner->finished());
    // ...and a disabled or hidden first one is still the first live one...
    bag->setEnabled(false);
    bag->object().setActive(false);
    frames(3);
    EXPECT_FALSE(runner->finished());
    // ...until it is destroyed: then the wait reads the next one.
    engine.destroy(&bag->object());
    // Destruction takes effect at the end of a frame, so the first of these may still read the old
    // Bag; after it the wait reads Box, which already holds 9. The bag pointer must not be used
    // from here on.
    frames(3);
    EXPECT_FALSE(runner->failed()) << runner->error();
    EXPECT_TRUE(runner->finished());
}
