// The per-level scripts of Cat levels 1, 3, 7, 8 and 9 on the fixture level's LevelHandler: what
// each task index does, that every other index changes nothing, the cheese's delay in scaled
// time, and the warning for a scene reference left unset.
#include "gameplay/gameplay_fixture.h"

#include "gameplay/scripts/m0l1_level_handler.h"
#include "gameplay/scripts/m0l3_level_handler.h"
#include "gameplay/scripts/m0l7_level_handler.h"
#include "gameplay/scripts/m0l8_level_handler.h"
#include "gameplay/scripts/m0l9_level_handler.h"

#include <functional>
#include <vector>

namespace {

using hbtest::GameplayTest;

// Each test starts the level, attaches a script component to the root object that lvl() gives,
// lets at least one frame pass, and then calls CheckPoint itself or advances the level through gh.
class LevelScripts : public GameplayTest {
protected:
    // The object starts inactive, so finding it active after CheckPoint shows that the script
    // acted.
    hb::SceneObject* hidden(const char* name) {
        hb::SceneObject* o = engine->createObject(name);
        o->setActive(false);
        return o;
    }
    hb::SceneObject* levelRoot() { return lvl().LevelHandler.get(); }
};

// Each script shows its objects at its own task index and at no other.
TEST_F(LevelScripts, EachScriptActsAtItsOwnTaskOnly) {
    struct Case {
        const char* script;
        // A function and not a ready list, because the level is rebuilt for each index and the
        // objects must be made anew in it.
        std::function<std::vector<hb::SceneObject*>()> add; // the objects it shows
        // Matched with the returned objects by position. An entry of -1 equals none of the indices
        // tried, so that object must stay hidden throughout.
        std::vector<int> at;                                // one index per object
    };
    const Case cases[] = {
        {"M0L3_LevelHandler",
         [this] {
             auto* s = levelRoot()->addComponent<M0L3_LevelHandler>();
             s->Cage = hidden("Cage");
             return std::vector<hb::SceneObject*>{s->Cage.get()};
         },
         {1}},
        {"M0L7_LevelHandler",
         [this] {
             auto* s = levelRoot()->addComponent<M0L7_LevelHandler>();
             s->DroppedOilOnFLoor = hidden("Oil");
             return std::vector<hb::SceneObject*>{s->DroppedOilOnFLoor.get()};
         },
         {3}},
        {"M0L8_LevelHandler",
         [this] {
             auto* s = levelRoot()->addComponent<M0L8_LevelHandler>();
             s->Cheese = hidden("CheeseCrumbs");
             s->MouseTrapDropZone = hidden("TrapSpot");
             // Paired with -1 below: the script holds this reference, but no index from 0 to 6 may
             // show it.
             s->MouseTrap = hidden("Trap");
             return std::vector<hb::SceneObject*>{s->Cheese.get(), s->MouseTrapDropZone.get(),
                                                  s->MouseTrap.get()};
         },
         {3, 4, -1}},
        {"M0L9_LevelHandler",
         [this] {
             auto* s = levelRoot()->addComponent<M0L9_LevelHandler>();
             s->FireWorksTimeline = hidden("Fireworks");
             return std::vector<hb::SceneObject*>{s->FireWorksTimeline.get()};
         },
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The range runs past the highest index in the table, 4. For the third script at index 3,
        // Cheese must be active while TrapSpot and Trap stay hidden.
        for (int index = 0; index <= 6; ++index) {
            SCOPED_TRACE(index);
            // The framework has already run SetUp once, so the old level goes first. Without a
            // fresh one, an object shown at one index would still be active at the next.
            TearDown();
            SetUp();
            play();
            std::vector<hb::SceneObject*> objs = c.add();
            frames(1);
            // Looked up by the shared interface, so the same call drives whichever script the case
            // added.
            I_levelHandler* script = levelRoot()->getComponent<I_levelHandler>();
            ASSERT_NE(script, nullptr);
            script->CheckPoint(index);
            // Every case waits this long, which also catches an object that appears late at an
            // index where it should not.
            runSeconds(1.1); // the cheese's delay
            for (size_t k = 0; k < objs.size(); ++k)
                EXPECT_EQ(objs[k]->activeSelf(), c.at[k] == index) << objs[k]->name;
        }
    }
}

TEST_F(LevelScripts, TheControllerTellsTheScriptAfterEveryAdvance) {
    play();
    auto* s = levelRoot()->addComponent<M0L9_LevelHandler>();
    s->FireWorksTimeline = hidden("Fireworks");
    frames(1);
    // Both calls pass 0, yet the results differ: the first moves the level from task 0 to task 1,
    // the second to task 2, where this script acts.
    gh->OnNextCheckpoint(0);
    EXPECT_FALSE(s->FireWorksTimeline->activeSelf());
    gh->OnNextCheckpoint(0);
    EXPECT_TRUE(s->FireWorksTimeline->activeSelf()) << "task 2 begins: the fireworks";
}

TEST_F(LevelScripts, TheCheeseComesOneScaledSecondLaterAndWaitsDuringAPause) {
    play();
    auto* s = levelRoot()->addComponent<M0L8_LevelHandler>();
    s->Cheese = hidden("CheeseCrumbs");
    s->MouseTrapDropZone = hidden("TrapSpot");
    frames(1);
    s->CheckPoint(3);
    // The delay counts 0.5 s here, nothing during the pause, then 0.4 s, which makes 0.9 and is
    // still too early. The last 0.2 s brings it to 1.1, past the one second.
    runSeconds(0.5);
    gm->isGamePaused(true);
    // Three seconds would be more than enough for a delay that ran on real time.
    runSeconds(3);
    EXPECT_FALSE(s->Cheese->activeSelf()) << "paused: the delay waits";
    gm->isGamePaused(false);
    runSeconds(0.4);
    EXPECT_FALSE(s->Cheese->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(s->Cheese->activeSelf());
}

TEST_F(LevelScripts, TheFriendsTurnToThePlayerOnceAtTaskTwo) {
    play();
    gh->OnSkipCutCamBtnClick();
    hb::SceneObject* player = gh->CurrentPlayer.get();
    ASSERT_NE(player, nullptr);
    player->transform.setPosition({5, 0, 0});
    auto* s = levelRoot()->addComponent<M0L1_LevelHandler>();
    s->freind1 = engine->createObject("Milo");
    s->freind2 = engine->createObject("Luna");
    s->freind2->transform.setPosition({0, 0, 5});
    frames(1);
    s->CheckPoint(1);
    // (0, 0, 1) is the forward direction of an object that has not been turned.
    EXPECT_NEAR(glm::length(s->freind1->transform.forward() - hb::Vec3(0, 0, 1)), 0, 1e-4) << "not yet";
    s->CheckPoint(2);
    EXPECT_NEAR(glm::length(s->freind1->transform.forward() - hb::Vec3(1, 0, 0)), 0, 1e-4);
    // Player (5, 0, 0) minus Luna (0, 0, 5). Her direction differs from Milo's, so each friend
    // must turn from its own position.
    const hb::Vec3 toPlayer = glm::normalize(hb::Vec3(5, 0, -5));
    EXPECT_NEAR(glm::length(s->freind2->transform.forward() - toPlayer), 0, 1e-4);
    // The player is now on the opposite side. A friend that kept tracking would face (-1, 0, 0).
    player->transform.setPosition({-5, 0, 0});
    frames(2);
    EXPECT_NEAR(glm::length(s->freind1->transform.forward() - hb::Vec3(1, 0, 0)), 0, 1e-4)
        << "they do not keep tracking";
}

TEST_F(LevelScripts, AnUnsetReferenceIsOneWarningNamingTheObjectAndTheField) {
    play();
    auto* s = levelRoot()->addComponent<M0L8_LevelHandler>();
    s->Cheese = hidden("CheeseCrumbs");
    // Several frames, so that a warning repeated every frame would be counted more than once.
    frames(3);
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "MouseTrapDropZone not set"), 1);
    // MouseTrap is unset as well; one line in total for this object means that it is not reported.
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "Level0"), 1);
    // Index 4 is the one that uses the missing drop zone. It has to pass without harm before index
    // 3 is tried.
    s->CheckPoint(4);
    s->CheckPoint(3);
    runSeconds(1.1);
    EXPECT_TRUE(s->Cheese->activeSelf()) << "the rest of the script still works";
}

} // namespace
