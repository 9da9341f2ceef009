// The tutorial's steps on a hand-built scene: what each step shows and hides, the drop counted
// once, the end of the run exercise at the first frame below 0.7, skipped exercises whose object
// is missing, and the tutorial's trigger zone and "done" buttons.
#include "support/game_fixture.h"

#include "player/movement_controller.h"
#include "player/tutorial/tutorial_handler.h"
#include "player/tutorial/tutorial_spots.h"

#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"

#include <string>
#include <vector>

namespace {

// Runs the tutorial handler without its real scene, by calling the methods that buttons and zones
// would call and reading back its indexes and the objects it shows. SetUp gives it six steps, and
// the vectors controls, hints and covers keep the same objects in the same order as the handler's
// own lists, so position i means step i in both. Most starting states are the opposite of what the
// handler should produce, so a change is visible. Time matters only for the stamina check and the
// delayed return to the main menu.
class TutorialTest : public hbtest::GameTest {
protected:
    static constexpr int kSteps = 6;

    void SetUp() override {
        GameTest::SetUp();
        t = engine->createObject("Tutorial")->addComponent<TutorialHandler>();
        for (int i = 0; i < kSteps; ++i) {
            t->Objectives.push_back("objective " + std::to_string(i));
            controls.push_back(hidden("Control" + std::to_string(i)));
            hints.push_back(hidden("Hint" + std::to_string(i)));
            t->ControllsToActive.emplace_back(controls.back());
            t->ImgaesToActive.emplace_back(hints.back());
        }
        // Step 0 is on display before the first advance, so its control and hint start shown; the
        // first advance has to hide them.
        controls[0]->setActive(true);
        hints[0]->setActive(true);
        // There are fewer covers than steps, four against six, which lets a test run
        // NextBlackImage past its end separately from the steps.
        for (int i = 0; i < 4; ++i) {
            covers.push_back(engine->createObject("Cover" + std::to_string(i)));
            t->BlackImages.emplace_back(covers.back());
        }
        t->Cheese = hidden("Cheese");
        t->Trape = hidden("Trap");
        // Starts shown, unlike its neighbours, because the drop test checks that a click hides it.
        t->DropButton = engine->createObject("DropButton");
        t->CongratulationsText = hidden("Congratulations");
        t->FireWroksParticles = hidden("Fireworks");
        hb::SceneObject* text = engine->createObject("Objective");
        t->ObjectiveText = text->addComponent<hb::Text>();
        bar = engine->createObject("Bar")->addComponent<hb::Image>();
        // A full bar keeps the run exercise from ending by itself; a test ends it by lowering the
        // fill below 0.7.
        bar->setFillAmount(1);
        t->StaminaFillImage = bar;
        player = hidden("Player");
        mc = player->addComponent<MovementController>();
        // Control is off and the player hidden, so ActivePlayer has to change both for the first
        // test to pass.
        mc->CanControll = false;
        t->CurrentPlayer = player;
        frames(1);
    }

    hb::SceneObject* hidden(const std::string& name) {
        hb::SceneObject* o = engine->createObject(name);
        o->setActive(false);
        return o;
    }
    std::string objective() const { return t->ObjectiveText->text; }
    // Reads each object's own active flag in list order, so a whole step can be compared with one
    // row of expected values.
    std::vector<bool> shown(const std::vector<hb::SceneObject*>& list) const {
        std::vector<bool> out;
        for (hb::SceneObject* o : list)
            out.push_back(o->activeSelf());
        return out;
    }

    TutorialHandler* t = nullptr;
    std::vector<hb::SceneObject*> controls, hints, covers;
    hb::Image* bar = nullptr;
    hb::SceneObject* player = nullptr;
    MovementController* mc = nullptr;
};

TEST_F(TutorialTest, EachStepShowsItsObjectiveControlAndHint) {
    t->ActivePlayer();
    EXPECT_TRUE(player->activeSelf());
    EXPECT_TRUE(mc->CanControll);
    EXPECT_EQ(objective(), "objective 0");
    struct Step {
        std::vector<bool> controls, hints;
        bool cheeseAndTrap;
    };
    // Row i is the state after i + 1 advances: row 0 is step 1. A hint shows only during its own
    // step, while controls add up. The first control is the exception: it is hidden in steps 1 and
    // 2 and returns in step 3, together with the cheese and the trap.
    const std::vector<Step> steps = {
        {{false, true, false, false, false, false}, {false, true, false, false, false, false}, false},
        {{false, true, true, false, false, false}, {false, false, true, false, false, false}, false},
        {{true, true, true, true, false, false}, {false, false, false, true, false, false}, true},
        {{true, true, true, true, true, false}, {false, false, false, false, true, false}, true},
        {{true, true, true, true, true, true}, {false, false, false, false, false, true}, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        t->NextControllActive();
        const int step = int(i) + 1;
        EXPECT_EQ(t->ControllsIndex, step);
        EXPECT_EQ(objective(), "objective " + std::to_string(step));
        EXPECT_EQ(shown(controls), steps[i].controls) << "step " << step;
        EXPECT_EQ(shown(hints), steps[i].hints) << "step " << step;
        EXPECT_EQ(t->Cheese->activeSelf(), steps[i].cheeseAndTrap) << "step " << step;
        EXPECT_EQ(t->Trape->activeSelf(), steps[i].cheeseAndTrap) << "step " << step;
    }
    // Past the end of the lists: nothing more to show, the objective stays.
    t->NextControllActive();
    EXPECT_EQ(objective(), "objective 5");
    // Five advances reached step 5; the sixth takes the image index to 6, one past the last hint,
    // and must not read the list there.
    EXPECT_EQ(t->ImagesIndex, kSteps);
    for (int i = 0; i < 6; ++i)
        t->NextBlackImage();
    // Six calls on four covers: the index goes 1, 2, 3, 4 and then stays at 4.
    EXPECT_EQ(t->BlackImageIndex, 4);
    EXPECT_EQ(shown(covers), std::vector<bool>(4, false));
}

TEST_F(TutorialTest, TheDropCountsOnceAndTheFirstFrameBelowSevenTenthsEndsTheRun) {
    t->ActivePlayer();
    // Four advances reach step 4, the drop, so the click that follows moves the index to 5.
    for (int i = 0; i < 4; ++i)
        t->NextControllActive();
    t->DropBtnClick();
    EXPECT_EQ(t->ControllsIndex, 5);
    EXPECT_FALSE(t->DropButton->activeSelf());
    // Shown again by hand, otherwise the second click's hiding could not be told from the first's.
    t->DropButton->setActive(true);
    t->DropBtnClick();
    EXPECT_EQ(t->ControllsIndex, 5) << "a second drop does not advance again";
    EXPECT_FALSE(t->DropButton->activeSelf()) << "but still hides the button";

    // The limit itself is held for three frames, so a check that used "at or below" would finish
    // here and fail the test.
    bar->setFillAmount(0.7f);
    frames(3);
    EXPECT_FALSE(t->finished()) << "exactly 0.7 is not below it";
    bar->setFillAmount(0.69f);
    frames(1);
    EXPECT_TRUE(t->finished());
    EXPECT_TRUE(t->CongratulationsText->activeSelf());
    EXPECT_TRUE(t->FireWroksParticles->activeSelf());
    EXPECT_FALSE(mc->CanControll);
    // 7.9 s and then 8.1 s in total bracket the eight-second wait before the main menu loads.
    runSeconds(7.9);
    EXPECT_NE(sceneName(), "MainMenu");
    runSeconds(0.2);
    EXPECT_EQ(sceneName(), "MainMenu");
}

TEST_F(TutorialTest, AStepWhoseExerciseObjectIsMissingIsSkippedWithOneWarning) {
    // Walk, jump, climb, pick up, drop, run: the climb's zone and the cheese are gone.
    hb::SceneObject* zone = engine->createObject("ClimbZone");
    hb::SceneObject* cheese = engine->createObject("Cheese");
    // Entry i belongs to step i. The cheese stands in two entries, pick-up and drop, so losing
    // that one object removes two exercises.
    t->Exercises = {engine->createObject("WalkZone"), player, zone, cheese, cheese,
                    engine->createObject("Run")};
    engine->destroy(zone);
    engine->destroy(cheese);
    // The frame lets the removals settle before play begins, so the handler meets entries whose
    // objects are gone.
    frames(1);
    t->ActivePlayer();
    t->NextControllActive(); // walked
    t->NextBlackImage();
    EXPECT_EQ(t->ControllsIndex, 1);
    // The index would go from 1 to 2, but entries 2, 3 and 4 have no object, so one call carries
    // it on to 5.
    t->NextControllActive(); // jumped: the climb, the pick-up and the drop are skipped
    t->NextBlackImage();
    EXPECT_EQ(t->ControllsIndex, 5);
    // Two calls made here and three skipped exercises would make five, but the index stops at the
    // four covers there are.
    EXPECT_EQ(t->BlackImageIndex, 4) << "a skipped exercise uncovers its picture too";
    // Nobody clicked the drop button: skipping the drop has to count it as done.
    EXPECT_TRUE(t->dropCounted());
    // The warnings go by exercise, not by object: two objects were destroyed, but steps 2, 3 and 4
    // each report one.
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "is missing from the scene"), 3);
    bar->setFillAmount(0.5f);
    runSeconds(8.2);
    EXPECT_EQ(sceneName(), "MainMenu") << "the tutorial still ends in the main menu";
}

TEST_F(TutorialTest, WithoutAStaminaBarTheRunIsSkippedAndTheTutorialEnds) {
    // With no bar there is no fill to measure, so the run could never end by itself. The drop
    // click finishes the tutorial within the call, before another frame runs.
    t->StaminaFillImage = nullptr;
    t->DropBtnClick();
    EXPECT_TRUE(t->finished());
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "no stamina bar"), 1);
}

TEST_F(TutorialTest, SkippingLeavesForTheMainMenu) {
    t->OnSkipBtnClick();
    frames(1);
    EXPECT_EQ(sceneName(), "MainMenu");
}

TEST_F(TutorialTest, TheTriggerZoneFiresOnceForTheCharacterOnly) {
    hb::SceneObject* gate = engine->createObject("Gate");
    auto* z = engine->createObject("Zone")->addComponent<TriggerZoneMainMenu>();
    z->ObjectToDisactive = gate;
    z->NextTask = true;
    hb::SceneObject* ball = engine->createObject("Ball");
    auto* ballCollider = ball->addComponent<hb::SphereCollider>();
    hb::SceneObject* cat = engine->createObject("Cat");
    cat->setTag("Player");
    auto* catCollider = cat->addComponent<hb::SphereCollider>();
    frames(1);
    // The ball goes first because the cat's entry hides the zone. Entries are made by calling the
    // handler directly, so the colliders' positions do not matter.
    z->onTriggerEnter(*ballCollider);
    EXPECT_TRUE(gate->activeSelf());
    EXPECT_EQ(t->ControllsIndex, 0);
    z->onTriggerEnter(*catCollider);
    EXPECT_FALSE(gate->activeSelf());
    EXPECT_FALSE(z->object().activeSelf());
    // NextTask makes the entry advance the step and the cover together, both from 0 to 1.
    EXPECT_EQ(t->ControllsIndex, 1);
    EXPECT_EQ(t->BlackImageIndex, 1);
}

TEST_F(TutorialTest, TheDoneButtonShowsTheCongratulationAndLoadsTheMainMenuTwoSecondsLater) {
    auto* b = engine->createObject("Done")->addComponent<ButtonOff>();
    b->PickButton = engine->createObject("Pick");
    b->Conguratlation = hidden("Congrats");
    b->completeTurs = hidden("Complete");
    b->pannel = engine->createObject("Panel");
    b->InteractionBtn();
    EXPECT_FALSE(b->PickButton->activeSelf());
    // This second call opens the congratulation and starts the wait; the first one only had to
    // hide the pick button. The checks at 1.9 s and 2.1 s bracket the two seconds.
    b->InteractionBtn1();
    EXPECT_TRUE(b->Conguratlation->activeSelf());
    EXPECT_TRUE(b->completeTurs->activeSelf());
    EXPECT_FALSE(b->pannel->activeSelf());
    runSeconds(1.9);
    EXPECT_NE(sceneName(), "MainMenu");
    runSeconds(0.2);
    EXPECT_EQ(sceneName(), "MainMenu");
}

} // namespace

namespace {

// The real tutorial scene with its cheese taken out: the pick-up and the drop are skipped, and the
// tutorial still ends in the main menu.
class TutorialScene : public hbtest::GameTest {};

TEST_F(TutorialScene, WithoutItsCheeseThePickUpAndDropAreSkippedAndItStillEnds) {
    ASSERT_TRUE(engine->loadSceneImmediate("MainMenuTutorial"));
    // Removed before the scene has run a frame, so the handler never plays with the cheese
    // present.
    engine->destroy(engine->findByPath("Exercises/Cheese"));
    runSeconds(7);
    TutorialHandler* t = TutorialHandler::instance.get();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(engine->findByPath("Cat")->activeSelf()) << "the intro handed the cat over";
    // The index goes to 1, then 2; the third advance would reach 3, but steps 3 and 4 both need
    // the cheese, so it lands on 5.
    for (int exercise = 0; exercise < 3; ++exercise) { // the ring, the first jump, the table
        t->NextControllActive();
        t->NextBlackImage();
    }
    EXPECT_EQ(t->ControllsIndex, 5) << "straight to the run";
    EXPECT_TRUE(t->dropCounted());
    // Two warnings here instead of three, since the table to climb is still in the scene.
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "is missing from the scene"), 2);
    t->StaminaFillImage->setFillAmount(0.5f);
    runSeconds(8.2);
    EXPECT_EQ(sceneName(), "MainMenu");
}

} // namespace
