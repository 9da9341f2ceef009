// Cut-scenes and the one-shot outcome of a level: win and fail entries, their waits, the
// timeline holds.
#include "gameplay/gameplay_fixture.h"

#include "gameplay/cut_scene_holds.h"
#include "player/movement_controller.h"

#include "engine/anim/timeline.h"
#include "engine/ui/rect_transform.h"

namespace hbtest {
namespace {

using LevelOutcome = GameplayTest;

TEST_F(LevelOutcome, AWinWithoutEndCutSceneOpensTheCompletePanelAfterOneSecond) {
    load();
    // The movement component is added before the first frame, so that it is there when the level
    // starts and the win can take away its CanControll flag.
    auto* move = obj("Cat")->addComponent<MovementController>();
    frames(1);
    gh->PlayEndCutCam();
    EXPECT_FALSE(move->CanControll);
    EXPECT_TRUE(gh->LevelCompleteOrFail);
    EXPECT_FALSE(shown("Hud/ObjectivePanel"));
    EXPECT_FALSE(obj("PlayerCanvas")->getComponent<hb::Canvas>()->enabled());
    EXPECT_FALSE(shown("Owner")) << "the opponent leaves the stage";
    // The panel is still closed at 0.95 s and open at 1.05 s, which places the wait at one second.
    runSeconds(0.95);
    EXPECT_FALSE(shown("Hud/LevelCompletePanel"));
    runSeconds(0.1);
    EXPECT_TRUE(shown("Hud/LevelCompletePanel"));
}

TEST_F(LevelOutcome, AWinWithEndCutScenePlaysItThenOpensThePanel) {
    load();
    // An end cut-scene replaces the one-second wait with its own length of 3 s, so the panel is
    // checked at 2.9 s and 3.1 s.
    lvl().EndCutCam = obj("Level0/EndCut");
    frames(1);
    gh->PlayEndCutCam();
    EXPECT_TRUE(shown("Level0/EndCut"));
    EXPECT_TRUE(obj("Level0/EndCut")->getComponent<hb::Timeline>()->isPlaying());
    EXPECT_FLOAT_EQ(gh->duration, 3);
    runSeconds(2.9);
    EXPECT_FALSE(shown("Hud/LevelCompletePanel"));
    runSeconds(0.2);
    EXPECT_TRUE(shown("Hud/LevelCompletePanel"));
    EXPECT_TRUE(shown("Level0/EndCut")) << "end cut-scenes stay shown";
}

// Which of the two outcomes is entered first.
struct RaceCase {
    bool winFirst;
};
class OutcomeRace : public GameplayTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(OutcomeRace, TheFirstEntryDecidesAndTheOtherIsIgnored) {
    load();
    lvl().EndCutCam = obj("Level0/EndCut");
    frames(1);
    if (GetParam().winFirst) {
        gh->PlayEndCutCam();
        // An accepted fail releases the pause, so pausing here would expose a fail that was only
        // partly ignored. The pause is lifted again below, or the win's wait would hardly move.
        gm->isGamePaused(true);
        gh->PlayFailCutCam(2);
        EXPECT_FLOAT_EQ(timeScale(), 0.0001f) << "the ignored fail does not unpause";
        gm->isGamePaused(false);
    } else {
        gh->PlayFailCutCam(2);
        gh->PlayEndCutCam();
        EXPECT_FALSE(shown("Level0/EndCut")) << "the ignored win plays no cut-scene";
    }
    // Four seconds cover both the 3 s end cut-scene and the 2 s fail delay, so whichever panel is
    // going to open has opened.
    runSeconds(4);
    EXPECT_EQ(shown("Hud/LevelCompletePanel"), GetParam().winFirst);
    EXPECT_EQ(shown("Hud/LevelFailed"), !GetParam().winFirst);
    // Opening the other panel directly later is refused by the HUD as well.
    ui->OpenLevelComplete();
    ui->OpenLevelFail();
    EXPECT_EQ(shown("Hud/LevelCompletePanel"), GetParam().winFirst);
    EXPECT_EQ(shown("Hud/LevelFailed"), !GetParam().winFirst);
}
INSTANTIATE_TEST_SUITE_P(Order, OutcomeRace, ::testing::Values(RaceCase{true}, RaceCase{false}));

TEST_F(LevelOutcome, ADeathWhilePausedStillFailsAfterItsDuration) {
    play();
    gm->isGamePaused(true);
    ASSERT_FLOAT_EQ(timeScale(), 0.0001f);
    gh->PlayFailCutCam(2);
    // The fail releases the pause before its wait begins. At a scale of 0.0001 the 2 s would
    // otherwise take 20000 s to pass.
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FALSE(gm->gamePaused());
    runSeconds(1.9);
    EXPECT_FALSE(shown("Hud/LevelFailed"));
    runSeconds(0.2);
    EXPECT_TRUE(shown("Hud/LevelFailed"));
}

TEST_F(LevelOutcome, AWinDoesNotUnpause) {
    play();
    gm->isGamePaused(true);
    gh->PlayEndCutCam();
    EXPECT_FLOAT_EQ(timeScale(), 0.0001f);
    // Two seconds of frames advance the scaled clock by only 0.0002 s, far short of the one-second
    // wait.
    runSeconds(2);
    EXPECT_FALSE(shown("Hud/LevelCompletePanel")) << "the win's wait crawls with the pause";
}

// A cut-scene with a hold: timeline, picture, and the handler on one object.
struct HoldFixture {
    hb::Timeline* timeline;
    TimelineRenderHandler* hold;
    hb::SceneObject* picture;
};

// The object stays inactive until the length, the references and the options are set, so the
// timeline and the handler first become active fully wired. keepPicture decides whether the
// picture and the panel remain after the hold.
HoldFixture makeHold(hb::Engine& e, bool keepPicture) {
    hb::SceneObject* cut = e.createObject("HoldCut");
    cut->setActive(false);
    auto* t = cut->addComponent<hb::Timeline>();
    t->duration = 6;
    auto* h = cut->addComponent<TimelineRenderHandler>();
    hb::SceneObject* pic = e.createObject("Picture", cut);
    pic->setActive(false);
    h->PD = t;
    h->RenderImageToActive = pic;
    h->DeactiveDlay = 1.5f;
    h->RenderImagePostPlaybackState = keepPicture;
    cut->setActive(true);
    return {t, h, pic};
}

TEST_F(LevelOutcome, AHoldInGameplayShowsThePictureThenPlaysOn) {
    play();
    HoldFixture f = makeHold(*engine, false);
    runSeconds(1);
    f.hold->Pause();
    EXPECT_TRUE(f.timeline->isPaused());
    EXPECT_TRUE(f.picture->activeInHierarchy());
    EXPECT_TRUE(shown("Hud/RenderPanel"));
    // The time is compared exactly, since a held timeline must not move at all. The hold lasts 1.5
    // s: it is still on after 1.4 s and over after 1.6 s.
    const double heldAt = f.timeline->time();
    runSeconds(1.4);
    EXPECT_DOUBLE_EQ(f.timeline->time(), heldAt);
    runSeconds(0.2);
    EXPECT_FALSE(f.picture->activeInHierarchy());
    EXPECT_FALSE(shown("Hud/RenderPanel"));
    EXPECT_TRUE(f.timeline->isPlaying());
    EXPECT_GT(f.timeline->time(), heldAt);
}

TEST_F(LevelOutcome, AHoldMayKeepThePictureAndPanel) {
    play();
    HoldFixture f = makeHold(*engine, true);
    f.hold->Pause();
    runSeconds(1.6);
    EXPECT_TRUE(f.picture->activeInHierarchy());
    EXPECT_TRUE(shown("Hud/RenderPanel"));
    EXPECT_TRUE(f.timeline->isPlaying());
}

TEST_F(LevelOutcome, AHoldInTheTutorialEndsTheCutSceneAfterItsFullLength) {
    ASSERT_TRUE(engine->loadSceneImmediate("MainMenuTutorial"));
    HoldFixture f = makeHold(*engine, true);
    runSeconds(2);
    // The end is timed from this call: 1.6 + 4.3 = 5.9 s later the cut-scene is still active, and
    // at 6.1 s it is gone. Counted from the start, it would have ended long before the first of
    // these checks.
    f.hold->Pause(); // 2 s into a 6 s timeline
    runSeconds(1.6);
    EXPECT_TRUE(f.picture->activeInHierarchy());
    EXPECT_TRUE(f.timeline->isPlaying());
    runSeconds(4.3);
    EXPECT_TRUE(f.timeline->object().activeSelf()) << "6 s counted from the hold, not from the start";
    runSeconds(0.2);
    EXPECT_FALSE(f.timeline->object().activeSelf());
    // The scene's tutorial took the hand-over: its character is out and the skip button gone.
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "no TutorialHandler"), 0);
    ASSERT_NE(engine->findByPath("Cat"), nullptr);
    EXPECT_TRUE(engine->findByPath("Cat")->activeSelf());
    EXPECT_FALSE(engine->findByPath("TutorialCanvas/SkipBtn")->activeSelf());
}

TEST_F(LevelOutcome, TestPlayableHoldsItsTimelineOnce) {
    hb::SceneObject* o = engine->createObject("Intro");
    auto* t = o->addComponent<hb::Timeline>();
    t->duration = 10;
    // The script is given no reference and has to work on the timeline of its own object. The hold
    // begins by 2.5 s and lasts about 2 s: the timeline is still paused at 4.4 s and playing again
    // at 4.6 s.
    o->addComponent<TestPlayable>();
    runSeconds(2.4);
    EXPECT_TRUE(t->isPlaying());
    runSeconds(0.1);
    EXPECT_TRUE(t->isPaused());
    runSeconds(1.9);
    EXPECT_TRUE(t->isPaused());
    runSeconds(0.2);
    EXPECT_TRUE(t->isPlaying());
}

} // namespace
} // namespace hbtest
