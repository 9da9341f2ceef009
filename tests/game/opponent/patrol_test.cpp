// The opponent's patrol on a navmesh: the waypoint loop, standing and talking or on the treadmill,
// the chase and giving it up, the attack through the dummy and its one catch, the trigger entries,
// and content it cannot use (no waypoints, waypoints or itself off the mesh, a zero journey).
#include "opponent/opponent_fixture.h"

#include <cmath>

namespace {

using opponenttest::Opponent;
using opponenttest::OpponentTest;

// Runs an opponent through patrol, chase and attack and checks its state after a set stretch of
// simulated time. A test builds the room, the player, the waypoints and the opponent, then calls
// show, which hands over the waypoints gathered so far and activates the opponent; changes to its
// settings go in before that call. An attack passes from the opponent to its dummy, and the
// fixture's attacks and catches counters record the two callbacks. A player farther off than
// MaxChaseDis, 4 m, leaves the route undisturbed, so several tests start the player far away and
// move it in later.
bool finite(hb::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(OpponentTest, AWalkingOpponentLoopsItsWaypointsBackToTheFirst) {
    room();
    hb::SceneObject* p = player({15, 0, -15});
    waypoint({4, 0, 0});
    waypoint({4, 0, 4});
    waypoint({0, 0, 4});
    Opponent o = opponent({4, 0, 0});
    show(o, p);
    std::vector<int> visited;
    // One round is 4 + 4 + 5.7 m, about 9 s at 1.5 m/s, so 14 s is enough and the loop stops at
    // the fourth change of node.
    for (int f = 0; f < 60 * 14 && visited.size() < 4; ++f) {
        frames(1);
        if (visited.empty() || visited.back() != o.patrol->currentNode)
            visited.push_back(o.patrol->currentNode);
    }
    // The opponent starts on waypoint 0, so the first frame already sends it on to 1. The second 1
    // shows that it came back to waypoint 0 and set off again.
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_FLOAT_EQ(o.agent->speed, 1.5f);
    EXPECT_FLOAT_EQ(o.anim->getFloat("Velocity"), 0.2f);
    EXPECT_FALSE(o.anim->getBool("Talking"));
    EXPECT_FALSE(o.anim->getBool("Attack"));
    // It has just turned at waypoint 0, which is 4 m from waypoint 1.
    EXPECT_LT(flatDistance(o.object->transform.position(), waypoints[1]->transform.position()), 4.1f);
}

// One way of standing still; treadmill false means talking, since the test passes the opposite
// value as the talking flag.
struct Standing {
    const char* name;
    bool treadmill;
};

class StandingOpponent : public OpponentTest, public ::testing::WithParamInterface<Standing> {};

TEST_P(StandingOpponent, TalksOrRunsOnTheSpotUntilAChaseAndPatrolsFromWaypointZeroAfter) {
    room();
    hb::SceneObject* p = player({10, 0, -10});
    waypoint({0, 0, 0});
    waypoint({0, 0, -4});
    Opponent o = opponent({0, 0, 0});
    show(o, p, /*walking*/ false, !GetParam().treadmill, GetParam().treadmill);
    runSeconds(1);
    EXPECT_LT(flatDistance(o.object->transform.position(), {0, 0, 0}), 0.01f);
    EXPECT_FLOAT_EQ(o.anim->getFloat("Velocity"), 0);
    EXPECT_EQ(o.anim->getBool("Talking"), !GetParam().treadmill);
    EXPECT_EQ(o.anim->getBool("Running"), GetParam().treadmill);

    // At 3 m the player is inside MaxChaseDis, 4 m, but outside AttackDis, 1.5 m, so a chase
    // starts without an attack.
    p->transform.localPosition = {0, 0, 3}; // in reach of a chase
    frames(1);
    EXPECT_EQ(o.patrol->target.get(), p);
    EXPECT_FLOAT_EQ(o.agent->speed, 3);
    EXPECT_FLOAT_EQ(o.anim->getFloat("Velocity"), 1);
    EXPECT_FALSE(o.anim->getBool("Talking"));
    EXPECT_FALSE(o.anim->getBool("Running"));
    // At 3 m/s the opponent covers at most 0.9 m in this time, so about 2.1 m remain and the
    // attack is not armed.
    runSeconds(0.3);
    EXPECT_LT(o.patrol->Playerdis, 2.9f) << "it closes in";

    p->transform.localPosition = {12, 0, 12}; // out of reach
    frames(1);
    EXPECT_TRUE(o.patrol->IsWalking) << "once it has chased it never stands again";
    EXPECT_EQ(o.patrol->target.get(), waypoints[0]);
    EXPECT_FLOAT_EQ(o.agent->speed, 1.5f);
    EXPECT_FLOAT_EQ(o.anim->getFloat("Velocity"), 0.2f);
    EXPECT_EQ(attacks, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StandingOpponent,
                         ::testing::Values(Standing{"Talking", false}, Standing{"OnTheTreadmill", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpponentTest, APlayerStandingInTheConeIsChasedAndCaughtOnce) {
    room();
    hb::SceneObject* p = player({0, 0, 3});
    waypoint({0, 0, 0});
    waypoint({0, 0, -4});
    Opponent o = opponent({0, 0, 0});
    show(o, p);
    int f = 0;
    // The cap of 4 s keeps a missing attack from looping forever; the assertion after it then
    // fails.
    while (attacks == 0 && f++ < 60 * 4)
        frames(1);
    ASSERT_EQ(attacks, 1) << "armed within AttackDis, then attacked at the next sighting";
    EXPECT_TRUE(o.patrol->CanAttack);
    EXPECT_FALSE(o.object->activeSelf());
    ASSERT_TRUE(o.dummy->activeInHierarchy()) << "the dummy is a root object of its own";
    // The opponent has been deactivated, and a child of an inactive object is not active in the
    // hierarchy, so the dummy must have left its parent to be seen.
    EXPECT_EQ(o.dummy->parent(), nullptr);
    EXPECT_EQ(o.catcher->CurrentPlayer.get(), p);

    frames(1);
    const float journey = o.catcher->journeyLength;
    EXPECT_GT(journey, 0.5f);
    // With the frame above, this is about 0.92 s after the dummy was shown, just short of the
    // catch at 1.1 s; the 0.25 s further down takes it to about 1.17 s.
    runSeconds(0.9);
    EXPECT_EQ(catches, 0);
    const hb::Vec3 d = o.dummy->transform.position();
    EXPECT_TRUE(finite(d));
    EXPECT_LT(flatDistance(d, p->transform.position()), journey) << "it closes in on the player";
    runSeconds(0.25);
    EXPECT_EQ(catches, 1) << "1.1 s after it was shown";
    EXPECT_FALSE(o.dummy->activeSelf());
    runSeconds(3);
    EXPECT_EQ(catches, 1);
    EXPECT_EQ(attacks, 1);
}

TEST_F(OpponentTest, EveryPlayerEntryFiresGetAttackAndTheFourthOnAlsoDead) {
    // Without a navmesh the opponent stays put, and the player stands far off, so the entries
    // counted are the ones made by hand below.
    room(false);
    hb::SceneObject* p = player({10, 0, 10});
    waypoint({0, 0, 0});
    Opponent o = opponent({0, 0, 0});
    show(o, p);
    frames(1);
    auto& body = *p->getComponent<hb::CharacterController>();
    for (int entry = 1; entry <= 5; ++entry) {
        // The test controller has no states that would use up a trigger, so one set by an earlier
        // entry would stay set and hide an entry that fired nothing.
        o.anim->resetTrigger("getAttack");
        o.anim->resetTrigger("dead");
        o.patrol->onTriggerEnter(body);
        EXPECT_TRUE(o.anim->getTrigger("getAttack")) << entry;
        // Entries 1 to 3 leave "dead" unset; 4 and 5 each set it again after the reset.
        EXPECT_EQ(o.anim->getTrigger("dead"), entry >= 4) << entry;
    }
    EXPECT_EQ(o.patrol->DamageCounter, 5);
}

// A start position and route that cannot be patrolled, with a piece of the warning expected for
// it. The floor reaches 20 m from the origin on each side, so a point at (60, 0, 60) is off the
// navmesh.
struct BadRoute {
    const char* name;
    hb::Vec3 opponentAt;
    std::vector<hb::Vec3> route;
    const char* warning;
};

class UnusableRoute : public OpponentTest, public ::testing::WithParamInterface<BadRoute> {};

TEST_P(UnusableRoute, OneWarningAndTheOpponentStandsWhereItIs) {
    const BadRoute& c = GetParam();
    room();
    hb::SceneObject* p = player({10, 0, -10});
    for (const hb::Vec3& w : c.route)
        waypoint(w);
    Opponent o = opponent(c.opponentAt);
    show(o, p);
    // Movement is counted from here, after the opponent has had two frames to take up its place.
    frames(2);
    const hb::Vec3 start = o.object->transform.position();
    runSeconds(3);
    const hb::Vec3 end = o.object->transform.position();
    EXPECT_TRUE(finite(end));
    EXPECT_LT(flatDistance(start, end), 0.05f);
    int warned = 0;
    // Each warning in the log must contain the expected words, so an unrelated one fails the test
    // too, and one repeated during the 3 s breaks the count of 1.
    for (const auto& l : log.lines())
        if (l.level == hb::LogLevel::Warning) {
            ++warned;
            EXPECT_NE(l.text.find(c.warning), std::string::npos) << l.text;
        }
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(attacks + catches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableRoute,
    ::testing::Values(
        BadRoute{"NoWaypoints", {0, 0, 0}, {}, "it stands where it is"},
        BadRoute{"AWaypointOffTheMesh", {0, 0, 0}, {{0, 0, 0}, {60, 0, 60}}, "off the navmesh"},
        BadRoute{"TheOpponentOffTheMesh", {60, 0, 60}, {{0, 0, 0}, {4, 0, 0}}, "not on the navmesh"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpponentTest, ADummyThatStartsOnThePlayerStaysPutAndStillCatchesOnce) {
    room(false);
    hb::SceneObject* p = player({2, 0, 2});
    waypoint({2, 0, 2});
    Opponent o = opponent({2, 0, 2});
    show(o, p);
    frames(1);
    // Called directly, because this test is about the dummy and needs no sighting. Dummy and
    // player share a position, so the journey has zero length, and dividing by it would give a
    // position that is not finite.
    o.patrol->Attack();
    runSeconds(0.5);
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "starts on the player"), 1);
    const hb::Vec3 d = o.dummy->transform.position();
    EXPECT_TRUE(finite(d));
    EXPECT_LT(flatDistance(d, {2, 0, 2}), 1e-4f);
    // Brings the total to 1.5 s, past the 1.1 s at which a dummy catches.
    runSeconds(1);
    EXPECT_EQ(catches, 1);
}

} // namespace

namespace {

using opponenttest::Opponent;
using opponenttest::OpponentTest;

TEST_F(OpponentTest, APlayerWithinOneMetreLeavesTheDestinationAsItIs) {
    room();
    hb::SceneObject* p = player({10, 0, 10});
    waypoint({0, 0, 0});
    waypoint({0, 0, 6});
    Opponent o = opponent({0, 0, 0});
    o.eyes->setEnabled(false); // no sighting, so no attack
    show(o, p);
    // At 1.5 m/s it has gone at most 1.5 m of the 6 m to waypoint 1, so it is still on its way
    // there when the player appears.
    runSeconds(1);
    ASSERT_EQ(o.patrol->currentNode, 1);
    const hb::Vec3 dest = o.agent->destination();
    // The player is put 0.8 m to the side. Another 0.5 s of walking adds at most 0.75 m, so the
    // gap stays near 1.1 m or less, under both MinChaseDis, 1.2 m, and AttackDis, 1.5 m.
    p->transform.localPosition = o.object->transform.position() + hb::Vec3(0.8f, 0, 0);
    runSeconds(0.5);
    EXPECT_EQ(o.patrol->target.get(), waypoints[1]) << "no chase, no route step";
    EXPECT_EQ(o.agent->destination(), dest);
    EXPECT_TRUE(o.patrol->CanAttack) << "but the attack is armed";
    EXPECT_EQ(attacks, 0);
}

TEST_F(OpponentTest, WithWaypointAdvancingOffItWalksToItsWaypointAndStaysThere) {
    room();
    hb::SceneObject* p = player({10, 0, -10});
    waypoint({0, 0, 0});
    waypoint({0, 0, 4});
    Opponent o = opponent({3, 0, 0}); // 3 m from waypoint 0
    // Must be set before show, as the opponent begins its route once it is active.
    o.patrol->chk = false;
    show(o, p);
    // The 3 m take about 2 s at 1.5 m/s. The other 2 s would carry it well away towards waypoint 1
    // if it still advanced.
    runSeconds(4);
    EXPECT_EQ(o.patrol->currentNode, 0);
    EXPECT_LT(flatDistance(o.object->transform.position(), {0, 0, 0}), 0.3f);
    EXPECT_FLOAT_EQ(o.anim->getFloat("Velocity"), 0.2f) << "it still walks on the spot";
}

} // namespace
