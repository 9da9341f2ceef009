#include "phys_helpers.h"

#include "engine/content/content.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace hb;
using hbtest::PhysListener;
using hbtest::PhysTest;

namespace {

// A trigger volume at the origin and a kinematic ball that passes through it along +X.
class PhysTrigger : public PhysTest {
protected:
    void SetUp() override {
        PhysTest::SetUp();
        zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
        zoneEar = zone->addComponent<PhysListener>();
        ball = sphere("Ball", {-5, 0, 0}, 0.25f);
        body(ball, true);
        ballEar = ball->addComponent<PhysListener>();
    }
    void moveBall(float x) {
        ball->transform.localPosition.x = x;
        steps(1);
    }
    SceneObject* zone = nullptr;
    SceneObject* ball = nullptr;
    PhysListener* zoneEar = nullptr;
    PhysListener* ballEar = nullptr;
};

} // namespace

TEST_F(PhysTrigger, OneEnterAndOneExitPerPassOnBothSides) {
    for (float x = -5; x <= 5; x += 0.25f)
        moveBall(x);
    EXPECT_EQ(zoneEar->enters, 1);
    EXPECT_EQ(zoneEar->exits, 1);
    EXPECT_EQ(ballEar->enters, 1);
    EXPECT_EQ(ballEar->exits, 1);
    EXPECT_GT(zoneEar->stays, 5);
    EXPECT_EQ(zoneEar->log, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
    // And again on the way back.
    for (float x = 5; x >= -5; x -= 0.25f)
        moveBall(x);
    EXPECT_EQ(zoneEar->enters, 2);
    EXPECT_EQ(zoneEar->exits, 2);
}

TEST_F(PhysTrigger, HidingOrDestroyingInsideGivesTheExit) {
    moveBall(0);
    ASSERT_EQ(zoneEar->enters, 1);
    ball->setActive(false);
    EXPECT_EQ(zoneEar->exits, 1) << "the exit comes at once, not at the next step";
    steps(3);
    EXPECT_EQ(zoneEar->exits, 1);
    EXPECT_EQ(ballEar->exits, 0) << "a hidden object hears nothing";
    ball->setActive(true);
    steps(1);
    EXPECT_EQ(zoneEar->enters, 2);
    engine.destroy(ball);
    frames(1);
    EXPECT_EQ(zoneEar->exits, 2);
    steps(2);
    EXPECT_EQ(zoneEar->exits, 2);
}

namespace {
// A one-shot zone, as level triggers are: it hides itself when something enters.
struct OneShot : PhysListener {
    void onTriggerEnter(Collider& c) override {
        PhysListener::onTriggerEnter(c);
        object().setActive(false);
    }
};
} // namespace

TEST_F(PhysTrigger, AZoneHidingItselfOnEnterLeavesNoUnpairedEvents) {
    SceneObject* once = box("Once", {0, 0, 3}, {1, 1, 1}, true);
    auto* shot = once->addComponent<OneShot>();
    // Of a pair, the collider with the smaller handle hears first: pick a ball after the zone, so
    // the zone hides before the ball has heard its enter.
    SceneObject* late = nullptr;
    for (int i = 0; i < 8; ++i) {
        SceneObject* b = sphere("Late" + std::to_string(i), {10.0f + float(i), 0, 3}, 0.15f);
        body(b, true);
        if (!late ||
            b->getComponent<Collider>()->handle().index > late->getComponent<Collider>()->handle().index)
            late = b;
    }
    ASSERT_GT(late->getComponent<Collider>()->handle().index, once->getComponent<Collider>()->handle().index);
    auto* ear = late->addComponent<PhysListener>();
    late->transform.localPosition = {0, 0, 3};
    steps(3);
    EXPECT_EQ(shot->enters, 1);
    EXPECT_EQ(ear->enters, 0);
    EXPECT_EQ(ear->exits, 0) << "no exit without its enter";
    once->setActive(true);
    steps(1);
    EXPECT_EQ(shot->enters, 2);
    EXPECT_EQ(ear->enters, ear->exits);
}

TEST_F(PhysTrigger, ACharacterControllerEntersATrigger) {
    CharacterController* cc = character("Player", {-3, -1, 0});
    cc->object().setTag("Player");
    auto* ear = cc->object().addComponent<PhysListener>();
    frames(1);
    for (int i = 0; i < 60; ++i) {
        cc->move({0.1f, 0, 0});
        steps(1);
    }
    EXPECT_EQ(zoneEar->enters, 1);
    EXPECT_EQ(zoneEar->exits, 1);
    EXPECT_EQ(ear->enters, 1);
    EXPECT_EQ(zoneEar->log.front(), "enter:Player");
}

TEST_F(PhysTrigger, ACopyOfATemplateJoinsTheWorldWithItsOwnShape) {
    SceneObject* copy = engine.instantiate(*ball);
    copy->name = "Copy";
    copy->transform.localPosition = {0, 0, 0};
    ASSERT_TRUE(copy->getComponent<SphereCollider>()->isInWorld());
    EXPECT_FLOAT_EQ(copy->getComponent<SphereCollider>()->radius, 0.25f);
    EXPECT_TRUE(copy->getComponent<Rigidbody>()->isKinematic);
    steps(1);
    EXPECT_EQ(zoneEar->log, (std::vector<std::string>{"enter:Copy"}));
    EXPECT_EQ(ballEar->enters, 0) << "the original stayed outside";
}

TEST_F(PhysTrigger, StaticCollidersDoNotTriggerEachOther) {
    box("Wall", {0.5f, 0, 0}, {1, 1, 1});
    steps(3);
    EXPECT_EQ(zoneEar->enters, 0);
}

// Pairs whose two sides stand still keep what the last step found (the contact search is only
// run again when one side has moved or is an awake body): each case holds still for a while, then
// moves one side, and the trigger must hear exactly what it heard when every pair was searched
// every step.
TEST_F(PhysTrigger, PairsStandingStillKeepTheirEventsUntilOneSideMoves) {
    struct Case {
        const char* what;
        // Builds the scene; returns the object to move away and back, and the listener to check.
        std::function<std::pair<SceneObject*, PhysListener*>()> build;
        bool hiddenAtFirst = false; // the moved object starts hidden and is shown after the still steps
    };
    const std::vector<Case> cases = {
        {"a trigger on a still kinematic door leaf against a static wall",
         [&] {
             SceneObject* leaf = box("Leaf", {0, 0, 10}, {1, 2, 0.1f});
             body(leaf, true);
             SceneObject* volume = engine.createObject("Volume");
             volume->setParent(leaf);
             auto* c = volume->addComponent<BoxCollider>();
             c->size = {1, 2, 1};
             c->isTrigger = true;
             c->refresh();
             box("Wall", {0.9f, 0, 10}, {1, 2, 2});
             return std::pair{leaf, volume->addComponent<PhysListener>()};
         }},
        {"a static wall moved into a still kinematic trigger",
         [&] {
             SceneObject* t = sphere("Eyes", {0, 0, 20}, 1.0f, true);
             body(t, true);
             SceneObject* wall = box("Wall", {0.5f, 0, 20}, {1, 2, 1});
             return std::pair{wall, t->addComponent<PhysListener>()};
         }},
        {"a carried box resting (asleep) in a static drop zone",
         [&] {
             box("Floor", {0, -0.6f, 30}, {4, 0.2f, 4});
             SceneObject* zone = box("DropZone", {0, 0, 30}, {2, 1, 2}, true);
             SceneObject* crate = box("Crate", {0, 0, 30}, {0.4f, 0.4f, 0.4f});
             body(crate);
             zone->addComponent<PhysListener>();
             return std::pair{crate, zone->getComponent<PhysListener>()};
         }},
        {"a zone shown around a still kinematic ball",
         [&] {
             SceneObject* ball2 = sphere("Ball2", {0, 0, 40}, 0.25f);
             body(ball2, true);
             SceneObject* zone = box("Shown", {0, 0, 40}, {2, 2, 2}, true);
             return std::pair{zone, zone->addComponent<PhysListener>()};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [moving, ear] = c.build();
        if (c.hiddenAtFirst) moving->setActive(false);
        steps(1);
        if (c.hiddenAtFirst) {
            steps(5);
            EXPECT_EQ(ear->enters, 0);
            moving->setActive(true);
            steps(1);
        }
        ASSERT_EQ(ear->enters, 1);
        const int staysBefore = ear->stays;
        steps(150); // long enough for a loose body to fall asleep
        EXPECT_EQ(ear->stays - staysBefore, 150) << "a stay every step while standing still";
        EXPECT_EQ(ear->exits, 0);
        const Vec3 home = moving->transform.localPosition;
        moving->transform.localPosition = home + Vec3(0, 0, 5);
        steps(1);
        EXPECT_EQ(ear->exits, 1) << "moving one side away ends the pair";
        moving->transform.localPosition = home;
        steps(1);
        EXPECT_EQ(ear->enters, 2) << "and moving it back starts it again";
        engine.destroy(moving);
        frames(1);
    }
}

// The object that carries a collider (and so hears its events too) is kept between events: a body
// added above the collider, or taken away, changes who hears the next one.
TEST_F(PhysTrigger, ABodyAddedOrRemovedAboveAColliderChangesWhoHearsIt) {
    SceneObject* cart = engine.createObject("Cart");
    cart->transform.localPosition = {0, 0, 50};
    auto* cartEar = cart->addComponent<PhysListener>();
    SceneObject* bumper = sphere("Bumper", {0, 0, 0}, 0.25f);
    bumper->setParent(cart);
    body(bumper, true); // the bumper moves itself; the cart carries nothing yet
    box("Gate", {0, 0, 53}, {2, 2, 0.5f}, true);
    const auto passGate = [&] {
        for (float z = 0; z <= 6; z += 0.25f) {
            bumper->transform.localPosition.z = z;
            steps(1);
        }
        bumper->transform.localPosition.z = 0;
        steps(1);
    };
    passGate();
    EXPECT_EQ(cartEar->enters, 0) << "the cart is not what carries the bumper";
    engine.destroy(bumper->getComponent<Rigidbody>());
    frames(1);
    body(cart, true);
    passGate();
    EXPECT_EQ(cartEar->enters, 1) << "the cart's body carries the bumper now";
    EXPECT_EQ(cartEar->exits, 1);
    engine.destroy(cart->getComponent<Rigidbody>());
    frames(1);
    body(bumper, true);
    passGate();
    EXPECT_EQ(cartEar->enters, 1) << "and no longer once its body is gone";
}

// A pair in which no behaviour listens to stays is passed over without a look at its behaviours;
// a listener that joins either side later, on the collider's object or on the object of the body
// that carries it, still hears every stay from its first step on.
TEST_F(PhysTrigger, AStayListenerAddedToAQuietPairHearsItsStays) {
    struct EnterOnly : Behaviour {
        int enters = 0;
        void onTriggerEnter(Collider&) override { ++enters; }
    };
    SceneObject* cart = engine.createObject("Cart");
    cart->transform.localPosition = {0, 0, 60};
    SceneObject* bumper = sphere("Bumper", {0, 0, 0}, 0.25f);
    bumper->setParent(cart, false);
    body(cart, true);
    SceneObject* gate = box("Gate", {0, 0, 60}, {2, 2, 2}, true);
    auto* gateEar = gate->addComponent<EnterOnly>();
    steps(5);
    ASSERT_EQ(gateEar->enters, 1);
    const std::vector<SceneObject*> sides = {gate, bumper, cart};
    for (SceneObject* side : sides) {
        SCOPED_TRACE(side->name);
        auto* ear = side->addComponent<PhysListener>();
        steps(3);
        EXPECT_EQ(ear->stays, 3) << "a stay every step from the one after it joined";
        engine.destroy(ear);
        frames(1);
        steps(3); // quiet again
    }
}

// A stay hook that hides one side of another pair in the middle of the step's stays: that pair
// ends at once, the pairs after it in the walk still hear their stay that step, and nothing is
// heard twice or left out in the steps that follow, when the pairs stand still again.
TEST_F(PhysTrigger, AStayHookThatEndsAnotherPairLeavesTheOtherStaysInStep) {
    struct Bouncer : Behaviour {
        SceneObject* target = nullptr;
        int stays = 0, exits = 0;
        void onTriggerStay(Collider&) override {
            if (++stays == 7 && target) target->setActive(false);
        }
        void onTriggerExit(Collider&) override { ++exits; }
    };
    SceneObject* zone = box("Door", {0, 0, 80}, {3, 3, 3}, true);
    auto* bouncer = zone->addComponent<Bouncer>();
    std::vector<SceneObject*> balls;
    std::vector<PhysListener*> ears;
    for (int i = 0; i < 3; ++i) {
        balls.push_back(sphere("Guest" + std::to_string(i), {float(i) - 1, 0, 80}, 0.2f));
        body(balls.back(), true);
        ears.push_back(balls.back()->addComponent<PhysListener>());
    }
    bouncer->target = balls[0];
    steps(4); // the enters, then stays; the hook fires at the first stay of the fourth step
    EXPECT_EQ(bouncer->exits, 1) << "the hidden guest's pair ended at once";
    EXPECT_EQ(ears[0]->stays, 2);
    EXPECT_EQ(ears[1]->stays, 3) << "the pairs after it still heard that step's stay";
    EXPECT_EQ(ears[2]->stays, 3);
    steps(5);
    EXPECT_EQ(ears[1]->stays, 8) << "one stay a step, none lost or doubled after the change";
    EXPECT_EQ(ears[2]->stays, 8);
    EXPECT_EQ(bouncer->stays, 9 + 2 * 5);
    balls[0]->setActive(true);
    steps(2);
    EXPECT_EQ(ears[0]->enters, 2);
    EXPECT_EQ(ears[1]->stays, 10);
}

// Queries ------------------------------------------------------------------------------------------

namespace {

// A wall at x = 5 on layer 8 and a back wall at x = 10 on layer 0, a trigger at x = 2.
class PhysQuery : public PhysTest {
protected:
    void SetUp() override {
        PhysTest::SetUp();
        box("Wall", {5, 0, 0}, {0.2f, 4, 4}, false, 8);
        box("Back", {10, 0, 0}, {0.2f, 4, 4}, false, 0);
        box("Mist", {2, 0, 0}, {0.5f, 4, 4}, true, 0);
    }
};

} // namespace

TEST_F(PhysQuery, CastsRespectLayerMasksAndTriggers) {
    struct Case {
        const char* what;
        uint32_t mask;
        QueryTriggers triggers;
        const char* expect;
    } cases[] = {
        {"all layers", kAllLayers, QueryTriggers::Ignore, "Wall"},
        {"wall layer masked out", 1u << 0, QueryTriggers::Ignore, "Back"},
        {"only the wall layer", 1u << 8, QueryTriggers::Ignore, "Wall"},
        {"triggers count", kAllLayers, QueryTriggers::Collide, "Mist"},
        {"nothing in the mask", 1u << 3, QueryTriggers::Collide, nullptr},
    };
    const Vec3 origin(0, 0, 0), dir(1, 0, 0);
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool ray = world().raycast(origin, dir, 50, &hit, c.mask, c.triggers);
        ASSERT_EQ(ray, c.expect != nullptr) << c.what;
        if (c.expect) {
            EXPECT_EQ(hit.object()->name, c.expect) << c.what;
            const float face = c.expect == std::string("Mist")   ? 1.75f
                               : c.expect == std::string("Wall") ? 4.9f
                                                                 : 9.9f;
            EXPECT_NEAR(hit.distance, face, 0.05f) << c.what;
            EXPECT_NEAR(hit.point.x, face, 0.05f) << c.what;
            EXPECT_NEAR(hit.normal.x, -1, 1e-3f) << c.what;
        }
        RaycastHit line;
        EXPECT_EQ(world().linecast(origin, {20, 0, 0}, &line, c.mask, c.triggers), c.expect != nullptr)
            << c.what;
        if (c.expect) {
            EXPECT_EQ(line.object()->name, c.expect) << c.what;
        }
        RaycastHit sw;
        EXPECT_EQ(world().sphereCast(origin, 0.5f, dir, 50, &sw, c.mask, c.triggers), c.expect != nullptr)
            << c.what;
        if (c.expect) {
            EXPECT_EQ(sw.object()->name, c.expect) << c.what;
            EXPECT_NEAR(sw.distance, hit.distance - 0.5f, 0.05f) << c.what;
        }
    }
    // Short casts stop short.
    EXPECT_FALSE(world().raycast(origin, dir, 4.5f));
    EXPECT_FALSE(world().linecast(origin, {4.5f, 0, 0}));
    EXPECT_FALSE(world().raycast(origin, {0, 0, 0}, 10)) << "no direction, no hit";
}

TEST_F(PhysQuery, RaysStartingInsideAShapeDoNotHitIt) {
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({5, 0, 0}, {1, 0, 0}, 50, &hit));
    EXPECT_EQ(hit.object()->name, "Back");
}

TEST_F(PhysQuery, OverlapFillsAFixedBufferAndStopsAtItsSize) {
    for (int i = 0; i < 60; ++i)
        sphere("Crumb" + std::to_string(i), {float(i % 10) * 0.3f - 1.5f, 20, float(i / 10) * 0.3f - 1},
               0.1f);
    Collider* buffer[50] = {};
    EXPECT_EQ(world().overlapSphere({0, 20, 0}, 3, buffer, 50), 50);
    for (Collider* c : buffer)
        ASSERT_NE(c, nullptr);
    Collider* big[64] = {};
    EXPECT_EQ(world().overlapSphere({0, 20, 0}, 3, big, 64), 60);
    EXPECT_EQ(world().overlapSphere({0, 20, 0}, 3, big, 64, 1u << 8), 0) << "mask";
    EXPECT_TRUE(world().checkSphere({0, 20, 0}, 0.05f));
    EXPECT_FALSE(world().checkSphere({0, 25, 0}, 1));
    // Exact shapes, not bounding boxes: the corner of a box's bounds is not the box.
    EXPECT_FALSE(world().checkSphere({5.5f, 2.5f, 2.5f}, 0.4f));
    EXPECT_TRUE(world().checkSphere({5.4f, 0, 0}, 0.4f));
    // Triggers only when asked.
    EXPECT_FALSE(world().checkSphere({2, 0, 0}, 0.1f));
    EXPECT_TRUE(world().checkSphere({2, 0, 0}, 0.1f, kAllLayers, QueryTriggers::Collide));
}

TEST_F(PhysQuery, DisabledCollidersLeaveTheWorld) {
    SceneObject* wall = engine.findByPath("Wall");
    wall->getComponent<BoxCollider>()->setEnabled(false);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 0, 0}, {1, 0, 0}, 50, &hit));
    EXPECT_EQ(hit.object()->name, "Back");
    wall->getComponent<BoxCollider>()->setEnabled(true);
    ASSERT_TRUE(world().raycast({0, 0, 0}, {1, 0, 0}, 50, &hit));
    EXPECT_EQ(hit.object()->name, "Wall");
}

TEST_F(PhysTest, MeshCollidersAreHitAndStoodOn) {
    // A 10 m square of two triangles at y = 1, and one naming a missing vertex.
    SceneObject* o = engine.createObject("Deck");
    auto* m = o->addComponent<MeshCollider>();
    m->vertices = {{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}};
    m->triangles = {0, 2, 1, 0, 3, 2, 0, 1, 9};
    m->refresh();
    EXPECT_TRUE(log.contains("names a missing vertex"));
    ASSERT_TRUE(m->isInWorld());
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({1, 3, 1}, {0, -1, 0}, 10, &hit));
    EXPECT_NEAR(hit.distance, 2, 1e-3f);
    EXPECT_NEAR(std::fabs(hit.normal.y), 1, 1e-3f);
    EXPECT_TRUE(world().checkSphere({1, 1.2f, 1}, 0.3f));
    EXPECT_FALSE(world().checkSphere({1, 1.5f, 1}, 0.3f));
    CharacterController* cc = character("Player", {0, 2, 0});
    for (int i = 0; i < 60; ++i) {
        cc->move({0, -4.0f / 60, 0});
        frames(1);
    }
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->transform().position().y, 1, 0.03f);
    std::vector<float> verts;
    std::vector<int> tris;
    world().collectStaticTriangles(kAllLayers, verts, tris);
    EXPECT_EQ(tris.size(), 6u) << "the bad triangle is left out of the navmesh input too";
}

// Bodies -------------------------------------------------------------------------------------------

TEST_F(PhysTest, SettingVelocityMovesABody) {
    SceneObject* o = sphere("Ball", {0, 5, 0}, 0.2f);
    Rigidbody* b = body(o, false, false);
    b->setVelocity({2, 0, -1});
    steps(50);
    EXPECT_NEAR(o->transform.position().x, 2, 0.02f);
    EXPECT_NEAR(o->transform.position().y, 5, 1e-4f);
    EXPECT_NEAR(o->transform.position().z, -1, 0.02f);
    EXPECT_NEAR(b->velocity().x, 2, 1e-4f);
}

TEST_F(PhysTest, ForceModesGiveTheirVelocityChangeInOneStep) {
    struct Case {
        ForceMode mode;
        float mass;
        Vec3 expect;
    } cases[] = {
        {ForceMode::Force, 1, {0, 10, 20}}, // (0, 500, 1000) N for one 0.02 s step
        {ForceMode::Force, 2, {0, 5, 10}},      {ForceMode::Acceleration, 2, {0, 10, 20}},
        {ForceMode::Impulse, 2, {0, 250, 500}}, {ForceMode::VelocityChange, 2, {0, 500, 1000}},
    };
    for (const Case& c : cases) {
        SceneObject* o = box("Crate", {0, 0, 0}, {0.4f, 0.4f, 0.4f});
        Rigidbody* b = body(o, false, false);
        b->mass = c.mass;
        steps(1);
        b->addForce({0, 500, 1000}, c.mode);
        steps(1);
        EXPECT_NEAR(b->velocity().y, c.expect.y, 1e-2f) << int(c.mode) << " mass " << c.mass;
        EXPECT_NEAR(b->velocity().z, c.expect.z, 1e-2f) << int(c.mode) << " mass " << c.mass;
        steps(1);
        EXPECT_NEAR(b->velocity().z, c.expect.z, 1e-2f) << "a force lasts one step only";
        engine.destroy(o);
        frames(1);
    }
}

TEST_F(PhysTest, GravityDropsABodyOntoTheFloorWhereItRests) {
    SceneObject* floor = box("Floor", {0, -0.5f, 0}, {10, 1, 10}, false, 8);
    floor->setTag("Ground");
    SceneObject* o = box("Cake", {0, 2, 0}, {0.4f, 0.4f, 0.4f});
    Rigidbody* b = body(o);
    auto* ear = o->addComponent<PhysListener>();
    auto* floorEar = floor->addComponent<PhysListener>();
    steps(25);
    EXPECT_LT(b->velocity().y, -3.0f) << "falling";
    steps(150);
    EXPECT_NEAR(o->transform.position().y, 0.2f, 0.03f);
    EXPECT_EQ(ear->collisions, 1);
    EXPECT_EQ(ear->lastCollisionTag, "Ground");
    EXPECT_EQ(ear->lastCollisionLayer, 8);
    EXPECT_EQ(floorEar->collisions, 1);
}

TEST_F(PhysTest, KinematicSwitchAtRunTime) {
    box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject* o = box("Crate", {0, 3, 0}, {0.4f, 0.4f, 0.4f});
    Rigidbody* b = body(o, true);
    steps(20);
    EXPECT_FLOAT_EQ(o->transform.position().y, 3) << "kinematic: no gravity";
    b->addForce({0, 0, 1000});
    o->transform.localPosition = {1, 3, 0};
    steps(1);
    EXPECT_EQ(b->velocity().z, 0) << "kinematic bodies ignore forces";
    b->isKinematic = false;
    steps(20);
    EXPECT_LT(o->transform.position().y, 2.5f) << "dynamic again: it falls";
    EXPECT_NEAR(o->transform.position().x, 1, 1e-3f);
    b->setKinematic(true);
    const float y = o->transform.position().y;
    steps(10);
    EXPECT_FLOAT_EQ(o->transform.position().y, y);
}

TEST_F(PhysTest, AKinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject* pusher = box("Pusher", {-2, 0.5f, 0}, {0.5f, 1, 2});
    body(pusher, true);
    SceneObject* crate = box("Crate", {0, 0.2f, 0}, {0.4f, 0.4f, 0.4f});
    body(crate);
    steps(10);
    for (int i = 0; i < 100; ++i) {
        pusher->transform.localPosition.x += 0.04f;
        steps(1);
    }
    EXPECT_GT(crate->transform.position().x, 1.5f);
}

TEST_F(PhysTest, ComponentsComeFromSceneContent) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("hb_phys_content_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Yard"], "layers": {"Ground": 8}})";
    std::ofstream(dir / "scenes/Yard.json") << R"({"objects": [
        {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
        {"name": "Ball", "position": [0, 3, 0], "components": [
            {"type": "SphereCollider", "radius": 0.25, "center": [0, 0.25, 0]},
            {"type": "Rigidbody", "mass": 2, "drag": 0.5}]},
        {"name": "Zone", "components": [{"type": "CapsuleCollider", "radius": 1, "height": 3, "isTrigger": true}]},
        {"name": "Player", "position": [3, 0, 0], "components": [
            {"type": "CharacterController", "radius": 0.3, "height": 1, "stepOffset": 0.25, "slopeLimit": 40,
             "skinWidth": 0.05, "center": [0, 0.55, 0]}]}
    ]})";
    setContentRoot(dir.string());
    ASSERT_TRUE(engine.loadSceneImmediate("Yard"));
    auto* cc = engine.findByPath("Player")->getComponent<CharacterController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_FLOAT_EQ(cc->stepOffset, 0.25f);
    EXPECT_FLOAT_EQ(cc->slopeLimit, 40);
    EXPECT_TRUE(engine.findByPath("Zone")->getComponent<CapsuleCollider>()->isTrigger);
    SceneObject* ball = engine.findByPath("Ball");
    EXPECT_FLOAT_EQ(ball->getComponent<Rigidbody>()->mass, 2);
    frames(120);
    EXPECT_NEAR(ball->transform.position().y, 0, 0.03f)
        << "the sphere rests on the floor by its centre offset";
    for (int i = 0; i < 10; ++i) {
        cc->move({0, -0.1f, 0});
        frames(1);
    }
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(world().checkSphere({0, -0.1f, 0}, 0.05f, layerMask({"Ground"})));
    fs::remove_all(dir);
}

// The step re-places a static collider only when something moved it: its own pose, any parent's,
// a new parent, or a parent taken away. Each case moves a box 3 m or more along x; a ray straight
// down must then find it there and not where it was.
TEST_F(PhysTest, AStaticColliderIsFoundWhereverWhatCarriesItMovedIt) {
    auto groundAt = [&](float x) {
        RaycastHit hit;
        return world().raycast({x, 5, 0}, {0, -1, 0}, 10, &hit) ? hit.point.y : -1.0f;
    };
    SceneObject* top = engine.createObject("Top");
    SceneObject* chain = top;
    for (int i = 0; i < 5; ++i) // deeper than any fixed-depth look up the parents
        chain = engine.createObject("Link" + std::to_string(i), chain);
    SceneObject* book = box("Book", {0, 0.5f, 0}, {1, 1, 1});
    book->setParent(chain, false);
    steps(1);
    EXPECT_NEAR(groundAt(0), 1, 1e-3f);

    top->transform.localPosition.x = 3; // a field written directly, five parents up
    steps(1);
    EXPECT_NEAR(groundAt(3), 1, 1e-3f);
    EXPECT_LT(groundAt(0), 0);

    SceneObject* cart = engine.createObject("Cart");
    cart->transform.localPosition = {-4, 0, 0};
    book->setParent(cart, false); // same local pose, new parent
    steps(1);
    EXPECT_NEAR(groundAt(-4), 1, 1e-3f);
    EXPECT_LT(groundAt(3), 0);

    book->setParent(nullptr, false); // the cart goes; the book stays at its local pose, now world
    engine.destroy(cart);
    steps(1);
    top->transform.setPosition({8, 0, 0});
    steps(1);
    EXPECT_NEAR(groundAt(0), 1, 1e-3f);
    EXPECT_LT(groundAt(-4), 0);

    engine.destroy(top); // what watched it goes; new objects may take its slots
    engine.destroy(book);
    steps(1);
    SceneObject* lamp = box("Lamp", {6, 0.5f, 0}, {1, 1, 1});
    steps(1);
    lamp->transform.localPosition.x = -6;
    steps(1);
    EXPECT_NEAR(groundAt(-6), 1, 1e-3f);
    EXPECT_LT(groundAt(0), 0);
    EXPECT_LT(groundAt(6), 0);
}
