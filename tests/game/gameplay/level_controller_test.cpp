// The gameplay controller: set-up, the task sequence, the numbered special levels, the
// post-processing switch, and the level-content hooks.
#include "gameplay/gameplay_fixture.h"

#include "gameplay/i_level_handler.h"
#include "gameplay/late_bound.h"
#include "player/movement_controller.h"

#include "engine/anim/animator.h"
#include "engine/input/touch_controls.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/scene/registry.h"
#include "engine/ui/rect_transform.h"

#include <glm/gtc/epsilon.hpp>

namespace hbtest {
namespace {

using LevelController = GameplayTest;

// Each component must agree within 1e-4 on its own, which absorbs float rounding in the
// transforms.
bool near(const hb::Vec3& a, const hb::Vec3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

TEST_F(LevelController, ALevelWithoutCutSceneStartsAtOnceWithEverythingInPlace) {
    // The sensitivity is set before the first frame because the start sequence passes it on to the
    // look pad as its smoothing.
    gm->SenstivityIndex = 0.7f;
    play();
    EXPECT_EQ(gh->CurrentLevel, 0);
    EXPECT_EQ(gh->CurrentMode, 0);
    EXPECT_EQ(objective(), "Find the remote");
    EXPECT_TRUE(shown("Level0"));
    EXPECT_TRUE(shown("Cat"));
    EXPECT_FALSE(shown("Maid"));
    EXPECT_TRUE(near(obj("Cat")->transform.position(), {1, 0, 2}));
    EXPECT_NEAR(obj("Cat")->transform.eulerAngles().y, 90, 0.01);
    EXPECT_TRUE(shown("PlayerCanvas"));
    EXPECT_TRUE(obj("PlayerCanvas")->getComponent<hb::Canvas>()->enabled());
    EXPECT_FLOAT_EQ(obj("PlayerCanvas/Controls/LookPad")->getComponent<hb::TouchTrackPad>()->smoothing(),
                    0.7f);
    EXPECT_TRUE(shown("Timer"));
    EXPECT_TRUE(shown("CatModeProps"));
    EXPECT_TRUE(shown("Level0/LevelProps"));
    EXPECT_FALSE(shown("Hud/SkipCutCamButton"));
    EXPECT_TRUE(shown("Hud/SkipBtn"));
    EXPECT_EQ(hb::Application::targetFrameRate(), 300);

    // The opponent is placed before it is shown, never seen at its scene position.
    EXPECT_TRUE(shown("Owner"));
    EXPECT_EQ(gh->CurrentEnemyAi.get(), obj("Owner"));
    EXPECT_TRUE(near(obj("Owner")->transform.position(), {5, 0, 5}));
    EXPECT_NEAR(obj("Owner")->transform.eulerAngles().y, 180, 0.01);

    // Animals and the level's pickable come 2 s after the player.
    EXPECT_FALSE(shown("Owl"));
    // These two runs bracket the 2 s delay: the pickable is still hidden just before it and shown
    // just after.
    runSeconds(1.9);
    EXPECT_FALSE(shown("Level0/Remote"));
    runSeconds(0.2);
    EXPECT_TRUE(shown("Owl"));
    EXPECT_TRUE(shown("Bird"));
    EXPECT_TRUE(shown("Level0/Remote"));
}

TEST_F(LevelController, MaidModeLevelWithoutWaypointsHasNoOpponent) {
    // Level 0 of mode 1 has an empty route in the fixture. With nowhere to place the opponent, the
    // controller leaves it hidden and starts the level without it.
    play(1, 0);
    EXPECT_TRUE(shown("Maid"));
    EXPECT_FALSE(shown("Cat"));
    EXPECT_FALSE(shown("Housekeeper"));
    EXPECT_FALSE(shown("CatModeProps"));
}

TEST_F(LevelController, TheStartCutSceneHoldsTheLevelBackForItsLength) {
    load();
    // The cut-scene is put into the level record between loading and the first frame. The start
    // sequence runs in that frame, so a later change would miss it.
    lvl().StartCutCam = obj("Level0/StartCut");
    frames(1);
    EXPECT_TRUE(shown("Level0/StartCut"));
    // The wait is taken from the cut-scene's own length, here 2 s. The player is therefore still
    // hidden at 1.95 s and out at 2.05 s, when the cut-scene is hidden and the objective changes
    // to task 0's text.
    EXPECT_FLOAT_EQ(gh->duration, 2);
    EXPECT_EQ(objective(), "Get ready");
    EXPECT_TRUE(shown("Level0")) << "the level root is shown during set-up";
    EXPECT_FALSE(shown("Cat"));
    EXPECT_FALSE(shown("PlayerCanvas"));
    runSeconds(1.95);
    EXPECT_FALSE(shown("Cat"));
    runSeconds(0.1);
    EXPECT_TRUE(shown("Cat"));
    EXPECT_FALSE(shown("Level0/StartCut"));
    EXPECT_EQ(objective(), "Find the remote");
}

TEST_F(LevelController, AStartCutSceneOfLengthZeroStartsTheLevelOneFrameLater) {
    load();
    // Even a wait of zero goes through the delayed path, so the player is not shown in the frame
    // that starts the cut-scene but in the next one.
    lvl().StartCutCam = obj("Level0/ZeroCut");
    frames(1);
    EXPECT_FALSE(shown("Cat"));
    frames(1);
    EXPECT_TRUE(shown("Cat"));
}

TEST_F(LevelController, TasksSwitchContentGuidanceAndObjectiveInOrder) {
    play();
    EXPECT_EQ(gh->CurrentCheckPoint, 0);
    // An advance raises the index first and then shows the content and text of the new index, so
    // task 0's things go and task 1's come within this call, without waiting for a frame.
    gh->OnNextCheckpoint(0);
    EXPECT_EQ(gh->CurrentCheckPoint, 1);
    EXPECT_FALSE(shown("Level0/Task0Things"));
    EXPECT_TRUE(shown("Level0/Task1Things"));
    EXPECT_EQ(objective(), "Hide the remote");
    EXPECT_EQ(gh->CurrentCheckPoint, 1);
}

TEST_F(LevelController, TwoTasksDoneInOneFrameAdvanceTwoTasks) {
    play();
    // No frame runs between the two calls. Each must count by itself: merging them, or deferring
    // the work to the next frame, would leave the index at 1.
    gh->OnNextCheckpoint(0);
    gh->OnNextCheckpoint(0);
    EXPECT_EQ(gh->CurrentCheckPoint, 2);
    EXPECT_TRUE(shown("Level0/Task2Things"));
    EXPECT_EQ(objective(), "Jump on the sofa");
}

TEST_F(LevelController, TheEndCutSceneIsScheduledAfterTheLastTaskOnly) {
    play();
    // The argument is the delay before the end cut-scene, and it matters only when the tasks run
    // out. The first two calls move the index to 1 and 2, where tasks remain, so nothing is
    // scheduled.
    gh->OnNextCheckpoint(1.5f);
    gh->OnNextCheckpoint(1.5f);
    EXPECT_FALSE(gh->isInvoking("PlayEndCutCam"));
    gh->OnNextCheckpoint(1.5f); // c = 3 = the number of tasks
    EXPECT_TRUE(gh->isInvoking("PlayEndCutCam"));
    EXPECT_EQ(objective(), "Jump on the sofa") << "the last objective stays";
    EXPECT_TRUE(shown("Level0/Task2Things")) << "the task content is not touched";
    // The outcome is still open 1.4 s after the last advance and decided at 1.6 s, on either side
    // of the 1.5 s passed in.
    runSeconds(1.4);
    EXPECT_FALSE(gh->LevelCompleteOrFail);
    runSeconds(0.2);
    EXPECT_TRUE(gh->LevelCompleteOrFail);
}

TEST_F(LevelController, ALevelWithoutItsRootNeverAdvances) {
    load();
    // The level root is cleared before the start sequence. The level still shows its first
    // objective, but an advance then changes neither the index nor the text.
    lvl().LevelHandler = nullptr;
    frames(1);
    gh->OnNextCheckpoint(0);
    EXPECT_EQ(gh->CurrentCheckPoint, 0);
    EXPECT_EQ(objective(), "Find the remote");
}

TEST_F(LevelController, LevelThreeStartsAtTaskOneAndItsFirstTaskShowsTaskTwo) {
    for (int mode : {0, 1}) {
        // Both modes share the special case. The index starts at 1 while the text is still task
        // 0's, so the first advance goes to index 2 and task 1's objective is never shown.
        SCOPED_TRACE(mode);
        play(mode, 3);
        EXPECT_EQ(objective(), "Find the remote") << "task 0's text until the first task is done";
        EXPECT_EQ(gh->CurrentCheckPoint, 1);
        EXPECT_TRUE(shown("Level0/Remote")) << "the pickable shows at once";
        gh->OnNextCheckpoint(0);
        EXPECT_EQ(objective(), "Jump on the sofa");
        EXPECT_FALSE(shown("Level0/Task1Things"));
        EXPECT_TRUE(shown("Level0/Task2Things"));
        // The house is removed, and a frame run, before the next pass copies in another one;
        // otherwise two controllers would stand in the scene at once.
        engine->destroy(root);
        frames(1);
    }
}

// A level number and whether a task advance in it hides the interaction button.
struct InteractionCase {
    int level;
    bool hiddenAfterAdvance;
};
class InteractionButton : public GameplayTest, public ::testing::WithParamInterface<InteractionCase> {};

TEST_P(InteractionButton, OnlyLevelFifteensTaskAdvancesHideIt) {
    play(0, GetParam().level);
    gh->OnNextCheckpoint(0);
    EXPECT_EQ(shown("InteractionButton"), !GetParam().hiddenAfterAdvance);
    // The button is switched back on by hand, so that the second advance has something to hide and
    // a one-time effect would be noticed.
    obj("InteractionButton")->setActive(true);
    gh->OnNextCheckpoint(0);
    EXPECT_EQ(shown("InteractionButton"), !GetParam().hiddenAfterAdvance)
        << "every advance, not the first only";
}
INSTANTIATE_TEST_SUITE_P(Levels, InteractionButton,
                         ::testing::Values(InteractionCase{15, true}, InteractionCase{14, false},
                                           InteractionCase{0, false}));

// The camera's post-processing switch before and after the start, for one quality index and mode.
struct PostCase {
    int quality;
    int mode;
    bool before;
    bool after;
};
class PostProcessing : public GameplayTest, public ::testing::WithParamInterface<PostCase> {};

// At quality 2 the mode decides: on in mode 0, off in mode 1. At 1 and 0 the switch keeps the
// value it had. The quality 2 cases start from the opposite value, so a controller that did
// nothing would fail them.
TEST_P(PostProcessing, FollowsTheModeAtHighQualityOnly) {
    const PostCase c = GetParam();
    gm->QualityIndex = c.quality;
    load(c.mode, 0);
    auto* cam = obj("CatCam")->getComponent<hb::Camera>();
    // The switch is set before the first frame, because the start sequence is what may overwrite
    // it.
    cam->postProcessing = c.before;
    frames(1);
    EXPECT_EQ(cam->postProcessing, c.after);
}
INSTANTIATE_TEST_SUITE_P(QualityAndMode, PostProcessing,
                         ::testing::Values(PostCase{2, 0, false, true}, PostCase{2, 1, true, false},
                                           PostCase{1, 0, false, false}, PostCase{1, 1, true, true},
                                           PostCase{0, 1, true, true}));

TEST_F(LevelController, TheWaterScrollsBackAndForth) {
    play();
    auto* water = obj("Water")->getComponent<hb::MeshRenderer>();
    // The offset runs from 0.03 to 1.0 in 40 s and then returns at the same rate. Half-way, at 20
    // s, it is (0.03 + 1.0) / 2 = 0.515, and 20 s after the turn it is there again.
    EXPECT_NEAR(water->material.offset.y, 0.03f, 1e-3);
    runSeconds(20);
    EXPECT_NEAR(water->material.offset.y, 0.515f, 0.01);
    runSeconds(20);
    EXPECT_NEAR(water->material.offset.y, 1.0f, 0.01);
    runSeconds(20);
    EXPECT_NEAR(water->material.offset.y, 0.515f, 0.01) << "and back";
}

// A level script stand-in: counts what the controller tells it.
struct RecordingScript : hb::Behaviour, I_levelHandler {
    std::vector<int> seen;
    void CheckPoint(int c) override { seen.push_back(c); }
};

TEST_F(LevelController, TheLevelScriptHearsEveryNewTaskIndex) {
    load();
    // The script sits on the level root and is added before the first frame, so it is in place
    // when the level starts.
    auto* script = obj("Level0")->addComponent<RecordingScript>();
    frames(1);
    for (int k = 0; k < 3; ++k)
        gh->OnNextCheckpoint(0);
    // The starting index 0 is not reported. The final 3 equals the number of tasks and is no
    // task's index, so a level script has to accept one value past its last task.
    EXPECT_EQ(script->seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(LevelController, ControlsAreTakenAndGivenBack) {
    load();
    // The fixture's cat has no movement component, so one is added before the start to see it
    // switched off with the canvas.
    auto* move = obj("Cat")->addComponent<MovementController>();
    frames(1);
    gh->DisactiveControlls();
    auto* canvas = obj("PlayerCanvas")->getComponent<hb::Canvas>();
    EXPECT_FALSE(canvas->enabled());
    EXPECT_FALSE(move->enabled());
    // The game is paused first to show that the start button gives back time as well as the
    // controls.
    gm->isGamePaused(true);
    gh->OnTapToStartBtnClick();
    EXPECT_TRUE(canvas->enabled());
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FALSE(gm->gamePaused());
}

TEST_F(LevelController, TheFridgeAndMouseTrapHooksSwitchTheirContent) {
    play();
    runSeconds(2.1); // the pickable is shown
    gh->MouseTrap();
    EXPECT_FALSE(shown("Level0/Remote"));
    EXPECT_FALSE(shown("InteractionButton"));

    auto* fridge = obj("Fridge")->getComponent<hb::Animator>();
    // The fridge animator runs for about 2 s and is then switched off. The cheese's collider is on
    // by the time it has stopped, and Cheese() then swaps the cheese for the one in the mouth and
    // brings out the final task.
    gh->MouseCheeze();
    EXPECT_TRUE(fridge->enabled());
    runSeconds(2.1);
    EXPECT_FALSE(fridge->enabled());
    EXPECT_TRUE(obj("Cheese")->getComponent<hb::BoxCollider>()->enabled());
    gh->Cheese();
    EXPECT_FALSE(shown("Cheese"));
    EXPECT_TRUE(shown("MouthCheese"));
    EXPECT_TRUE(shown("FinalTask"));
}

TEST_F(LevelController, AMissingCatalogueEntryIsReportedNotFatal) {
    // This bypasses load(), which would fill the level list with copies of level 0 up to number 42
    // and so make the entry exist. The fixture's gh and ui stay null as a result, and the test
    // goes through root and the static instance.
    gm->LevelSelected = 42;
    root = engine->instantiateTemplate("test_scenes/gameplay_fixture.json");
    frames(3);
    // Exactly one report over three frames: the controller gives up after the first and does not
    // try again each frame.
    EXPECT_EQ(countLog(hb::LogLevel::Error, "the catalogue has no level 42 in mode 0"), 1);
    EXPECT_FALSE(root->find("Cat")->activeSelf());
    GameplayHandler::instance->OnNextCheckpoint(0); // ignored
    EXPECT_EQ(countLog(hb::LogLevel::Error, "Level timer"), 0) << "the timer never started";
}

// Fields of subsystems that are reached by name: written through their registered fields.
struct LateBoundProbe : hb::Behaviour {
    bool Locked = false;
    std::vector<hb::Ref<hb::SceneObject>> waypoints;
    hb::Ref<hb::SceneObject> currentTarget;
};
// The helpers find members by these registered strings, so type and field names here must match
// those in the NamedMember values below.
HB_TYPE(LateBoundProbe) {
    t.field("Locked", &LateBoundProbe::Locked);
    t.field("waypoints", &LateBoundProbe::waypoints);
    t.field("currentTarget", &LateBoundProbe::currentTarget);
}

TEST_F(LevelController, ByNameAccessWritesFlagsReferencesAndLists) {
    play();
    auto* probe = obj("DoorTrigger")->addComponent<LateBoundProbe>();
    const hb::NamedMember locked{"LateBoundProbe", "Locked", hb::MemberKind::field(), "test"};
    const hb::NamedMember target{"LateBoundProbe", "currentTarget", hb::MemberKind::field(), "test"};
    const hb::NamedMember waypoints{"LateBoundProbe", "waypoints", hb::MemberKind::field(), "test"};
    const hb::NamedMember misspelt{"LateBoundProbe", "NoSuchField", hb::MemberKind::field(), "test"};
    // The type name alone leads from the object to its component.
    EXPECT_EQ(locked.on(obj("DoorTrigger")), probe);
    EXPECT_TRUE(gameplay::setField(*probe, locked, true));
    EXPECT_TRUE(probe->Locked);
    EXPECT_TRUE(gameplay::setRefField(*probe, target, obj("Level0/Target1")));
    EXPECT_EQ(probe->currentTarget.get(), obj("Level0/Target1"));
    EXPECT_EQ(gameplay::refField(*probe, target), obj("Level0/Target1"));
    // The level's whole route is handed over in one call; the size and the second element show
    // that it arrived complete and in order.
    EXPECT_TRUE(gameplay::setRefListField(*probe, waypoints, lvl().EnemyWayPoints));
    ASSERT_EQ(probe->waypoints.size(), 2u);
    EXPECT_EQ(probe->waypoints[1].get(), obj("Level0/Waypoint1"));
    // A name that is not registered returns false and logs one error. A registered name with a
    // value of the wrong type also returns false.
    EXPECT_FALSE(gameplay::setField(*probe, misspelt, 1));
    EXPECT_EQ(countLog(hb::LogLevel::Error, "LateBoundProbe has no field 'NoSuchField'"), 1);
    EXPECT_FALSE(gameplay::setField(*probe, locked, "not a flag")) << "a value that does not fit";
    // Door lookups tolerate triggers without a Door.
    gh->AllDoorsLocked(true);
    gh->AllDoorsTriggerActive(false);
    EXPECT_FALSE(shown("DoorTrigger"));
}

} // namespace
} // namespace hbtest
