// The level controller and its opponent: the hand-over of the level (route, switches, player,
// dummy) and the way back up — the attack takes the controls, the catch fails the level, once.
#include "gameplay/gameplay_fixture.h"

#include "opponent/catching.h"
#include "opponent/mypatrol.h"

#include "engine/ui/ui_system.h"

namespace {

using hbtest::GameplayTest;

TEST_F(GameplayTest, TheOpponentOfTheModeGetsTheLevelsRouteSwitchesPlayerAndDummy) {
    play();
    auto* patrol = obj("Owner")->getComponent<mypatrol>();
    ASSERT_NE(patrol, nullptr);
    ASSERT_EQ(patrol->_waypoints.size(), 2u);
    EXPECT_EQ(patrol->_waypoints[0].get(), obj("Level0/Waypoint0"));
    EXPECT_EQ(patrol->_waypoints[1].get(), obj("Level0/Waypoint1"));
    EXPECT_TRUE(patrol->IsWalking);
    EXPECT_FALSE(patrol->IsOnTreadmill);
    EXPECT_EQ(patrol->player(), gh->CurrentPlayer.get());
    // The controller and the patrol must refer to the same dummy, since one shows it for the
    // attack and the other's state is checked against it.
    EXPECT_EQ(gh->DummyAi.get(), patrol->DummyAi.get());
    // The route is handed over during the start, but the patrol takes it up only when it runs
    // itself, hence the extra frame.
    frames(1);
    EXPECT_TRUE(patrol->hasRoute());
    EXPECT_EQ(patrol->target.get(), obj("Level0/Waypoint1")) << "placed on waypoint 0, it heads for 1";
}

TEST_F(GameplayTest, TheOpponentsCatchFailsTheLevelOnce) {
    play();
    frames(2);
    auto* patrol = obj("Owner")->getComponent<mypatrol>();
    hb::SceneObject* dummy = patrol->DummyAi.get();
    ASSERT_NE(dummy, nullptr);
    // Attack() is called directly, so neither sight nor a chase is needed. It hides the objective,
    // switches the control canvas off and shows the dummy at once, while the outcome stays open
    // until the dummy's time is up.
    patrol->Attack();
    EXPECT_FALSE(shown("Hud/ObjectivePanel"));
    EXPECT_FALSE(obj("PlayerCanvas")->getComponent<hb::Canvas>()->enabled());
    EXPECT_TRUE(dummy->activeInHierarchy());
    EXPECT_FALSE(gh->LevelCompleteOrFail);
    runSeconds(1.2);
    EXPECT_TRUE(gh->LevelCompleteOrFail) << "1.1 s after the dummy appeared";
    EXPECT_FALSE(dummy->activeSelf());
    EXPECT_FALSE(shown("Hud/LevelFailed"));
    // The fail panel opens 3 s after the catch. The catch came at 1.1 s, and this run ends at 4.3
    // s, just past 4.1 s.
    runSeconds(3.1);
    EXPECT_TRUE(shown("Hud/LevelFailed"));
    EXPECT_TRUE(ui->AlreadyWonOrLost);

    patrol->Attack(); // a second sighting changes nothing
    runSeconds(2);
    EXPECT_FALSE(dummy->activeSelf());
}

TEST_F(GameplayTest, ACatchAfterTheLevelIsWonChangesNothing) {
    play();
    frames(2);
    // The win is decided before the attack, so the catch finds the outcome taken.
    gh->PlayEndCutCam();
    ASSERT_TRUE(gh->LevelCompleteOrFail);
    auto* patrol = obj("Owner")->getComponent<mypatrol>();
    patrol->Attack();
    // Six seconds outlast the whole chain of 1.1 s and 3 s, so a late fail panel would show up.
    runSeconds(6);
    EXPECT_FALSE(shown("Hud/LevelFailed"));
    EXPECT_TRUE(shown("Hud/LevelCompletePanel"));
}

} // namespace
