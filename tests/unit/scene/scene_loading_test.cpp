/*
 * Tests scene switching, template instancing and scenario scripts against a real content folder on
 * disk. The fixture writes the JSON files and points the content root at them, so a test goes from
 * a scene name through a parsed file to live objects. loadSceneImmediate has the scene ready on
 * return, while loadScene and loadSceneAsync need frames to run before the new scene is active.
 * The scenario tests load a text script into the engine's ScenarioRunner and let frames carry it
 * out on the MainMenu objects.
 */
#include "support/fixture.h"

#include "engine/scenario/scenario.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace hb;
using hbtest::EngineTest;
using hbtest::Probe;
namespace fs = std::filesystem;

namespace {

// Moves itself to the surviving scene when it wakes, as the game's managers do.
struct Survivor : Behaviour {
    void awake() override { engine().dontDestroyOnLoad(&object()); }
};

// A throwaway content folder with a build list and a few scenes.
class SceneLoadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and test name keep tests that run in parallel processes out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("hb_content_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        write("build.json",
              R"({"scenes": ["Boot", "MainMenu", "Broken", "Survivors"], "layers": {"Ground": 8}})");
        // Ids are local to a file: ref 1 here means Keeper, while id 1 in MainMenu.json is Menu.
        write("scenes/Boot.json", R"({"objects": [
            {"id": 1, "name": "Keeper", "components": [{"type": "Probe", "label": "keeper"}]},
            {"id": 2, "name": "Local", "components": [{"type": "Probe", "label": "local", "target": {"ref": 1}}]}
        ]})");
        write("scenes/MainMenu.json", R"({"objects": [
            {"id": 1, "name": "Menu", "layer": "Ground", "position": [1, 2, 3],
             "components": [{"type": "Probe", "label": "menu", "value": 7}],
             "children": [{"name": "Cat", "template": "templates/cat.json",
                           "components": [{"type": "Probe", "value": 42}]}]}
        ]})");
        // The template's ids 1 and 2 overlap with the scene's id 1 on purpose, so a ref looked up
        // in the wrong table would show.
        write("templates/cat.json", R"({"object": {"id": 1, "name": "CatRoot",
            "components": [{"type": "Probe", "label": "cat", "target": {"ref": 2}}],
            "children": [{"id": 2, "name": "Tail"}]}})");
        // Manager must come before Next: its awake then takes it out of the root list while Next
        // is still waiting to be woken.
        write("scenes/Survivors.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "Survivor"}]},
            {"name": "Next", "components": [{"type": "Probe", "label": "next"}]}
        ]})");
        // The text "bright" stands where Probe takes a number, which is what makes this scene
        // malformed.
        write("scenes/Broken.json", R"({"objects": [
            {"name": "Root", "children": [{"name": "Lamp", "components": [{"type": "Probe", "value": "bright"}]}]}
        ]})");
        setContentRoot(dir.string());
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    fs::path dir;
};

} // namespace

HB_TYPE(Survivor) {}

// With roots [Manager, Next], Manager's move shifts Next from index 1 to 0, so a loop that simply
// stepped on to index 1 would miss it. The count of 1 also rules out waking it twice.
TEST_F(SceneLoadTest, AnAwakeThatMovesItsObjectDoesNotSkipTheNextRoot) {
    ASSERT_TRUE(engine.loadSceneImmediate("Survivors"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "next:awake"), 1);
    EXPECT_EQ(engine.persistentScene().roots().size(), 1u);
}

TEST_F(SceneLoadTest, SceneSwitchAtEndOfFrameKeepsSurvivingObjects) {
    // Scene names match without regard to case, yet the active scene reports the spelling of the
    // build list, "Boot".
    ASSERT_TRUE(engine.loadSceneImmediate("boot"));
    SceneObject* keeper = engine.findByPath("Keeper");
    ASSERT_NE(keeper, nullptr);
    engine.dontDestroyOnLoad(keeper);
    // A Ref instead of a raw pointer, because it can still be tested after the switch has
    // destroyed Local.
    Ref<SceneObject> local = engine.findByPath("Local");
    frames(1);
    ASSERT_TRUE(engine.loadScene("MAINMENU"));
    EXPECT_EQ(engine.activeScene().name(), "Boot"); // not before the end of the frame
    frames(1);
    EXPECT_EQ(engine.activeScene().name(), "MainMenu");
    EXPECT_FALSE(local);
    // Comparing pointers proves that the same object survived, not that an equal one was built.
    EXPECT_EQ(engine.findByPath("Keeper"), keeper);
    EXPECT_TRUE(log.contains("Loaded scene 'MainMenu'"));
    SceneObject* menu = engine.findByPath("Menu");
    ASSERT_NE(menu, nullptr);
    // The layer name "Ground" became 8 through the layers table in build.json.
    EXPECT_EQ(menu->layer(), 8);
    EXPECT_EQ(menu->transform.position(), Vec3(1, 2, 3));
    EXPECT_EQ(menu->getComponent<Probe>()->value, 7);
}

TEST_F(SceneLoadTest, TemplateInstanceMergesOverridesAndKeepsItsOwnIds) {
    ASSERT_TRUE(engine.loadSceneImmediate("MainMenu"));
    SceneObject* cat = engine.findByPath("Menu/Cat");
    ASSERT_NE(cat, nullptr);
    Probe* p = cat->getComponent<Probe>();
    // The instance's Probe entry gives just a value, so 42 replaces the default while the label
    // still comes from the template.
    EXPECT_EQ(p->value, 42);
    EXPECT_EQ(p->label, "cat");
    // id 2 inside the template is the template's Tail, not anything of the scene.
    EXPECT_EQ(p->target.get(), cat->find("Tail"));
    // A second instance, made outside any scene file, must link to its own Tail and not to the
    // first instance's.
    SceneObject* copy = engine.instantiateTemplate("templates/cat.json");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<Probe>()->target.get(), copy->find("Tail"));
}

TEST_F(SceneLoadTest, MalformedSceneFailsWithOneMessageAndKeepsTheCurrentScene) {
    ASSERT_TRUE(engine.loadSceneImmediate("Boot"));
    // Drops the lines of the Boot load, so the error count below covers just the failing one.
    log.clear();
    engine.loadScene("Broken");
    frames(1);
    EXPECT_EQ(engine.activeScene().name(), "Boot");
    ASSERT_NE(engine.findByPath("Keeper"), nullptr);
    int errors = 0;
    for (auto& l : log.lines())
        if (l.level == LogLevel::Error) {
            ++errors;
            EXPECT_NE(l.text.find("scenes/Broken.json"), std::string::npos) << l.text;
            EXPECT_NE(l.text.find("Root/Lamp"), std::string::npos) << l.text;
            EXPECT_NE(l.text.find("value"), std::string::npos) << l.text;
        }
    EXPECT_EQ(errors, 1);
    // A name missing from the build list is refused at the call, without waiting for a frame.
    EXPECT_FALSE(engine.loadScene("Nowhere"));
}

TEST_F(SceneLoadTest, BackgroundLoadReportsProgressThenReplacesTheScene) {
    ASSERT_TRUE(engine.loadSceneImmediate("Boot"));
    // One object per frame spreads Menu, Cat and Tail over several frames, which makes progress
    // observable.
    engine.asyncObjectsPerFrame = 1;
    auto op = engine.loadSceneAsync("MainMenu");
    // Starting below zero lets a first progress of 0 pass the check that it does not fall.
    float last = -1;
    int guard = 0;
    // guard counts the frames run and stops a load that never finishes from hanging the test.
    while (!op->isDone() && guard++ < 100) {
        EXPECT_GE(op->progress(), last);
        // Progress is held to 0.9 until the scene has been replaced, then reads 1.0.
        EXPECT_LE(op->progress(), 0.9f);
        last = op->progress();
        frames(1);
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_GT(guard, 2); // it took several frames
    EXPECT_EQ(engine.activeScene().name(), "MainMenu");
}

TEST_F(SceneLoadTest, ScenarioFailureNamesTheStepExpectedAndActual) {
    ASSERT_TRUE(engine.loadSceneImmediate("MainMenu"));
    auto& runner = engine.module<ScenarioRunner>();
    ASSERT_TRUE(
        runner.load("wait-frames 2\nexpect Menu:Probe value == 7\nexpect @Probe value 8\nexpect-scene Boot\n",
                    "t.scenario"));
    frames(5);
    ASSERT_TRUE(runner.failed());
    EXPECT_NE(runner.error().find("t.scenario:3"), std::string::npos) << runner.error();
    EXPECT_NE(runner.error().find("expected value == 8, actual 7"), std::string::npos) << runner.error();
    EXPECT_TRUE(engine.quitRequested());

    // An unknown command is caught while loading, before a frame runs.
    ScenarioRunner bad;
    EXPECT_FALSE(bad.load("wiggle 3\n", "bad.scenario"));
    EXPECT_NE(bad.error().find("bad.scenario:1"), std::string::npos);
}

TEST_F(SceneLoadTest, ScenarioCallsSetsAndDumps) {
    ASSERT_TRUE(engine.loadSceneImmediate("MainMenu"));
    auto& runner = engine.module<ScenarioRunner>();
    std::vector<std::string> printed;
    runner.print = [&](const std::string& s) { printed.push_back(s); };
    // The Probe starts at 7, Add makes it 12 and Bump 13. That total also shows that @Probe picked
    // Menu's Probe and not Cat's, which holds 42.
    ASSERT_TRUE(runner.load(
        "call Menu:Probe Add 5\ncall @Probe Bump\nset Menu:Probe label \"x y\"\n"
        "expect Menu:Probe value 13\nexpect Menu:Probe label \"x y\"\nexpect Menu position ~ [1,2,3] 0.01\n"
        "dump Menu:Probe\nlog \"halfway there\"\nexpect-log halfway\nexpect-no-log \"Loaded scene\"\n",
        "ok.scenario"));
    // Two frames suffice for ten steps, so steps that need no waiting share a frame.
    frames(2);
    EXPECT_FALSE(runner.failed()) << runner.error();
    EXPECT_TRUE(runner.finished());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("\"value\":13"), std::string::npos) << printed[0];
}
