// The opponent's eyes: the five-a-second search (sphere, cone, one obstruction ray), the cone
// drawn on the floor, the wedge sensor and the line-of-sight sensor.
#include "opponent/opponent_fixture.h"

#include "opponent/vision_math.h"

#include <cmath>

namespace {

using opponenttest::Opponent;
using opponenttest::OpponentTest;

// Each row is one scene for the timed search. The seen flag decides both whether the target list
// holds the player and whether the standing opponent starts to walk.
struct Sighting {
    const char* name;
    hb::Vec3 player;  // the opponent stands at the origin facing +z
    const char* wall; // layer of a wall across z = 1.5, or nullptr
    bool seen;
};

class FieldOfViewSighting : public OpponentTest, public ::testing::WithParamInterface<Sighting> {};

TEST_P(FieldOfViewSighting, TheSearchSeesOnlyAnUnblockedPlayerInsideTheSphereAndCone) {
    const Sighting& c = GetParam();
    room(false);
    if (c.wall) wallAcross(1.5f, -3, 3, c.wall);
    hb::SceneObject* p = player(c.player);
    waypoint({0, 0, 0});
    Opponent o = opponent({0, 0, 0});
    o.patrol->MaxChaseDis = 0; // only a sighting starts a chase
    show(o, p, /*walking*/ false);
    // The two runs add up to 0.25 s, so exactly one search, the one at 0.2 s, falls between the
    // empty check and the full one. Running past 0.4 s would let a second search hide a late first
    // one.
    runSeconds(0.1);
    EXPECT_TRUE(o.eyes->visibleTargets.empty()) << "nothing is searched before 0.2 s";
    runSeconds(0.15);
    // An assertion rather than an expectation, because the next check indexes element 0 and must
    // not run on an empty list.
    ASSERT_EQ(o.eyes->visibleTargets.size(), c.seen ? 1u : 0u);
    if (c.seen) {
        EXPECT_EQ(o.eyes->visibleTargets[0].get(), p);
    }
    // The list is filled by one component and acted on by another, so the patrol gets one more
    // frame to react to it.
    frames(1);
    EXPECT_EQ(o.patrol->IsWalking, c.seen) << "a sighting makes a standing opponent walk";
}

// The edge rows pin the angle test as strict: (3, 0, 3) lies at exactly 45° and is not seen, while
// (2.9, 0, 3) lies at about 44° and is. Both are little more than 4 m away, inside the 5 m reach,
// so the angle alone decides. The two wall rows differ only in layer, which shows that the mask,
// not the wall, blocks the ray.
INSTANTIATE_TEST_SUITE_P(Cases, FieldOfViewSighting,
                         ::testing::Values(Sighting{"Ahead", {0, 0, 3}, nullptr, true},
                                           Sighting{
                                               "BehindAWallOnTheObstacleMask", {0, 0, 3}, "Default", false},
                                           Sighting{"BehindAWallOnAnotherLayer", {0, 0, 3}, "Water", true},
                                           Sighting{"OnTheConesEdge", {3, 0, 3}, nullptr, false},
                                           Sighting{"JustInsideTheEdge", {2.9f, 0, 3}, nullptr, true},
                                           Sighting{"Behind", {0, 0, -3}, nullptr, false},
                                           Sighting{"BeyondTheRadius", {0, 0, 6}, nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpponentTest, TheSamePlayerIsSeenOnceTheWallIsRemoved) {
    room(false);
    hb::SceneObject* wall = wallAcross(1.5f);
    hb::SceneObject* p = player({0, 0, 3});
    waypoint({0, 0, 0});
    Opponent o = opponent({0, 0, 0});
    show(o, p, false);
    runSeconds(0.25);
    EXPECT_TRUE(o.eyes->visibleTargets.empty());
    wall->setActive(false);
    // The first search has already failed at 0.2 s; this run ends at 0.45 s and so takes in the
    // second one, at 0.4 s. The same opponent must pick the player up without being reset.
    runSeconds(0.2);
    ASSERT_EQ(o.eyes->visibleTargets.size(), 1u);
    EXPECT_EQ(o.eyes->visibleTargets[0].get(), p);
}

TEST_F(OpponentTest, ATargetThatIsNotThePlayerIsListedButStartsNoChase) {
    room(false);
    // The cushion sits on the "Player" layer, so the search lists it, while the real player stands
    // about 14 m away. Listing goes by layer, but walking needs the target to be the player
    // itself.
    hb::SceneObject* cushion = box("Cushion", {0, 0.3f, 3}, {0.5f, 0.5f, 0.5f}, "Player");
    hb::SceneObject* p = player({10, 0, 10});
    waypoint({0, 0, 0});
    Opponent o = opponent({0, 0, 0});
    show(o, p, false);
    runSeconds(0.3);
    ASSERT_EQ(o.eyes->visibleTargets.size(), 1u);
    EXPECT_EQ(o.eyes->visibleTargets[0].get(), cushion);
    EXPECT_FALSE(o.patrol->IsWalking);
}

TEST_F(OpponentTest, AnArmedOpponentAttacksAtTheFirstSightingWhateverTheDistance) {
    room(false);
    hb::SceneObject* p = player({0, 0, 4.5f});
    waypoint({0, 0, 0});
    Opponent o = opponent({0, 0, 0});
    o.patrol->MaxChaseDis = 0;
    show(o, p, false);
    frames(1);
    o.patrol->CanAttack = true;
    // With the frame before it, this run passes the search at 0.2 s and ends well before 0.4 s, so
    // one sighting has to account for the attack.
    runSeconds(0.2);
    EXPECT_EQ(attacks, 1);
    EXPECT_FALSE(o.object->activeSelf()) << "the opponent is swapped for its dummy";
    EXPECT_TRUE(o.dummy->activeInHierarchy());
    EXPECT_TRUE(o.anim->getBool("Attack"));
}

TEST_F(OpponentTest, TheConeOf90DegreesAtOneRayPer10DegreesHas11VerticesAnd27Indices) {
    room(false);
    hb::SceneObject* p = player({10, 0, -10});
    waypoint({0, 0, 0});
    // The yaw of 30° makes local and world directions differ; at yaw 0 a mix-up of the two spaces
    // below would go unnoticed.
    Opponent o = opponent({0, 0, 0}, 30);
    show(o, p, false);
    frames(1);
    // 90° at 10° a step gives 9 steps, which need 10 rays to close both edges. The apex makes 11
    // vertices, and 9 triangles of 3 indices make 27.
    EXPECT_EQ(o.eyes->stepCount, 9);
    EXPECT_FLOAT_EQ(o.eyes->stepAngleSize, 10);
    ASSERT_EQ(o.eyes->viewPoints.size(), 10u);
    EXPECT_EQ(o.eyes->vertxCount, 11);
    ASSERT_EQ(o.cone->mesh(), o.eyes->viewMesh) << "the renderer draws the cone";
    const hb::Mesh& m = *o.eyes->viewMesh;
    ASSERT_EQ(m.vertices.size(), 11u);
    ASSERT_EQ(m.triangles.size(), 27u);
    EXPECT_TRUE(m.validate());
    EXPECT_EQ(m.vertices[0], hb::Vec3(0));
    for (size_t i = 0; i < 10; ++i) {
        // Left edge to right edge, in the opponent's own space whatever way it faces.
        const hb::Vec3 local = opponent::directionFromYaw(-45.0f + 10.0f * float(i)) * 5.0f;
        // Vertex 0 is the apex, so ray i is stored at i + 1. Ray 0 points to -45° in the mesh but
        // to -15° in viewPoints, which holds world positions.
        EXPECT_NEAR(glm::length(m.vertices[i + 1] - local), 0, 1e-4f) << i;
        const hb::Vec3 world = opponent::directionFromYaw(30 - 45.0f + 10.0f * float(i)) * 5.0f;
        EXPECT_NEAR(glm::length(o.eyes->viewPoints[i] - world), 0, 1e-4f) << i;
    }
    // Triangle t joins the apex to two neighbouring rays; the last, t = 8, uses 0, 9 and 10.
    // Swapping the last two indices would turn the face over.
    for (size_t t = 0; t < 9; ++t) {
        EXPECT_EQ(m.triangles[3 * t], 0u);
        EXPECT_EQ(m.triangles[3 * t + 1], t + 1);
        EXPECT_EQ(m.triangles[3 * t + 2], t + 2);
    }
}

TEST_F(OpponentTest, AWallCutsTheConeShortAndTheConeFollowsTheOpponent) {
    room(false);
    wallAcross(2, -0.5f, 0.5f); // cuts the middle rays at z = 1.9
    hb::SceneObject* p = player({10, 0, -10});
    waypoint({0, 0, 0});
    Opponent o = opponent({0, 0, 0});
    show(o, p, false);
    frames(1);
    // This reference is read again after the move, so the test also relies on the cone being
    // rebuilt in the same mesh object.
    const hb::Mesh& m = *o.eyes->viewMesh;
    // Vertex 5 is ray 4, at -45 + 40 = -5°. It meets the wall's near face at x of about -0.17,
    // well within the half metre; the rays at 15° reach about 0.51 there and just miss.
    EXPECT_NEAR(m.vertices[5].z, 1.9f, 1e-3f) << "the ray 5° left of ahead stops at the wall";
    EXPECT_NEAR(glm::length(m.vertices[1]), 5, 1e-3f) << "the edge rays pass it";
    for (const hb::Vec3& n : m.normals)
        EXPECT_GT(n.y, 0.99f) << "the fan faces up, off the floor";

    o.object->transform.localPosition = {6, 0, 0}; // away from the wall
    frames(1);
    // A free ray is 5 m long, so at 5° off ahead its z is 5 × cos 5°, about 4.98, not 5.
    EXPECT_NEAR(m.vertices[5].z, 5 * std::cos(glm::radians(5.0f)), 1e-3f)
        << "rebuilt after the opponent moved";
}

// The wedge sensor: opponent at the origin facing +z, Angle 45, Height 0.8.
struct WedgeCase {
    const char* name;
    hb::Vec3 player;
    // Decides only whether the opponent walks; the object list holds the player in every row.
    bool seen;
};

class AISensorWedge : public OpponentTest, public ::testing::WithParamInterface<WedgeCase> {};

TEST_P(AISensorWedge, ScansInTheFirstFrameAndSeesThePlayerInsideTheWedge) {
    room(false);
    box("Crate", {-3, 0.5f, 3}, {0.5f, 1, 0.5f}, "Default"); // on the line to (-4, 0, 4)
    hb::SceneObject* p = player(GetParam().player);
    waypoint({0, 0, 0});
    Opponent o = opponent({0, 0, 0});
    // With the other search switched off and the chase distance at 0, a walk can only come from
    // the wedge sensor.
    o.eyes->setEnabled(false);
    o.patrol->MaxChaseDis = 0;
    auto* s = o.object->addComponent<AISensor>();
    // The angle and both masks are set before the first frame, since that is when the first scan
    // runs.
    s->Angle = 45;
    s->layers.bits = bit("Player");
    s->occlusionLayers.bits = bit("Default");
    show(o, p, false);
    frames(1);
    EXPECT_EQ(s->count, 1) << "the first scan happens in the first frame";
    ASSERT_EQ(s->Objects.size(), 1u) << "every object in range is listed, seen or not";
    frames(1);
    EXPECT_EQ(o.patrol->IsWalking, GetParam().seen);
}

// Unlike the cone search, the wedge includes its limit: (3, 0, 3) at exactly 45° is seen, while
// (3, 0, 2.8) at about 47° is not. The height band runs from 0 to 0.8, so y = 1 and y = -0.1 both
// fall outside it.
INSTANTIATE_TEST_SUITE_P(Cases, AISensorWedge,
                         ::testing::Values(WedgeCase{"Ahead", {0, 0, 3}, true},
                                           WedgeCase{"ExactlyOnTheAngle", {3, 0, 3}, true},
                                           WedgeCase{"OutsideTheAngle", {3, 0, 2.8f}, false},
                                           WedgeCase{"BehindACrate", {-4, 0, 4}, false},
                                           WedgeCase{"AboveTheBand", {0, 1, 3}, false},
                                           WedgeCase{"BelowItsBase", {0, -0.1f, 3}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpponentTest, AnAISensorScanHandlesAtMost50CollidersAtItsFrequency) {
    room(false);
    // The 60 boxes form a grid of ten columns by six rows, the farthest about 7.5 m away, so all
    // lie within the 12 m distance and only the limit of 50 can leave some out. Every second one
    // is a trigger. The player, about 21 m away, adds nothing.
    for (int i = 0; i < 60; ++i)
        box("Toy", {float(i % 10) - 4.5f, 0.25f, float(i / 10) + 1}, {0.2f, 0.2f, 0.2f}, "Player",
            i % 2 == 0);
    hb::SceneObject* p = player({15, 0, 15});
    waypoint({0, 0, 0});
    Opponent o = opponent({0, 0, 0});
    auto* s = o.object->addComponent<AISensor>();
    s->Distance = 12;
    s->scenFrequency = 10;
    s->layers.bits = bit("Player");
    // The address is kept to show that a scan with more hits than room reuses its buffer instead
    // of growing it.
    const hb::Collider* const* buffer = s->colider.data();
    show(o, p, false);
    frames(1);
    EXPECT_EQ(s->count, 50) << "trigger volumes count too; the rest are left out";
    EXPECT_EQ(s->Objects.size(), 50u);
    EXPECT_EQ(s->colider.data(), buffer);
    EXPECT_FLOAT_EQ(s->scanInterval, 0.1f);
    int scans = 0;
    for (int f = 0; f < 60; ++f) {
        const float before = s->scanTimer;
        frames(1);
        // The timer counts down between scans, so a rise from one frame to the next marks a scan.
        // The count may be off by one depending on where the 60 frames start within an interval.
        if (s->scanTimer > before) ++scans;
    }
    EXPECT_NEAR(scans, 10, 1) << "ten scans a second";
}

// lineSight: its sphere (5 m) and eye face +z; the player stands behind it in a clear line.
struct SightCase {
    const char* name;
    lineSight::sightsenstivity sensitive;
    hb::Vec3 player;
    bool seen;
};

class LineSightCase : public OpponentTest, public ::testing::WithParamInterface<SightCase> {};

TEST_P(LineSightCase, TheTwoTestsCombineAsTheSensitivitySays) {
    room(false);
    hb::SceneObject* p = player(GetParam().player);
    auto* body = p->getComponent<hb::CharacterController>();
    body->center = {0, 0, 0}; // the eye's ray runs through its middle
    body->refresh();
    hb::SceneObject* sensor = engine->createObject("Sensor");
    sensor->transform.localPosition = {0, 0.5f, 0};
    // The sensor stays inactive while it is put together, so it starts up with its sphere, eye
    // point and sensitivity in place. The player must exist by then, as the target is checked
    // right after activation, before any frame runs.
    sensor->setActive(false);
    auto* sphere = sensor->addComponent<hb::SphereCollider>();
    sphere->radius = 5;
    sphere->isTrigger = true;
    hb::SceneObject* eye = engine->createObject("Eye", sensor);
    auto* s = sensor->addComponent<lineSight>();
    s->eyepoint = eye;
    s->sensitive = GetParam().sensitive;
    sensor->setActive(true);
    EXPECT_EQ(s->target.get(), p);
    frames(3);
    EXPECT_EQ(s->canseeTarget, GetParam().seen);
    if (GetParam().seen) {
        EXPECT_NEAR(glm::length(s->lastknowsighting - p->transform.position()), 0, 1e-4f);
    }
    p->transform.localPosition = {20, 0.5f, 0}; // out of the sphere
    frames(3);
    EXPECT_FALSE(s->canseeTarget) << "leaving the sphere clears it";
}

// Strict needs both the view angle and a clear line, so a player behind fails it; loose accepts
// the clear line alone. The angle limit is inclusive here: (3, 0.5, 3) is at 45° from the eye and
// about 4.2 m away, inside the sphere.
INSTANTIATE_TEST_SUITE_P(Cases, LineSightCase,
                         ::testing::Values(SightCase{"StrictAhead", lineSight::strict, {0, 0.5f, 3}, true},
                                           SightCase{"StrictBehind", lineSight::strict, {0, 0.5f, -3}, false},
                                           SightCase{"LooseBehind", lineSight::loose, {0, 0.5f, -3}, true},
                                           SightCase{
                                               "StrictOnTheEdge", lineSight::strict, {3, 0.5f, 3}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
