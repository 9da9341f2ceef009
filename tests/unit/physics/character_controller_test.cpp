/*
 * Walks a player capsule against walls, steps, ramps and a loose crate, and checks where it ends
 * up and what it reports. walk() plays the part of the game's movement code: it updates the
 * falling speed, hands one displacement to move() and then ticks the engine. Contacts reach the
 * PhysListener on the player, whose hits the tests search by object name. The falling speed lives
 * in the fixture and carries over between walks, so tests that loop over cases reset it with the
 * position and destroy the obstacle before the next case.
 */
#include "phys_helpers.h"

using namespace hb;
using hbtest::PhysListener;
using hbtest::PhysTest;

namespace {

// A 20 m floor with its top at y = 0, and a player capsule (r 0.3, h 1) standing on it.
class PhysController : public PhysTest {
protected:
    // The player starts 0.3 m up and half a second of walking on the spot lets it land, so tests
    // begin with it grounded.
    void SetUp() override {
        PhysTest::SetUp();
        box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        cc = character("Player", {0, 0.3f, 0});
        ear = cc->object().addComponent<PhysListener>();
        walk({0, 0, 0}, 0.5f);
    }
    // Walks along DIR at SPEED for SECONDS with gravity, as the game's movement does.
    void walk(Vec3 dir, float seconds, float speed = 4, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds; t += dt) {
            // On the ground the speed is held at -2 instead of growing, which presses the capsule
            // about 3 cm down per 60 Hz step and keeps it in contact. A positive speed, as in a
            // jump, takes the other branch and is only reduced by gravity.
            fallSpeed = cc->isGrounded() && fallSpeed < 0 ? -2.0f : fallSpeed - 9.81f * dt;
            // move() takes a distance, not a speed, hence the factor dt. The direction is used as
            // given, so a caller wanting exactly the stated speed passes a unit vector.
            cc->move((dir * speed + Vec3(0, fallSpeed, 0)) * dt);
            engine.tick(dt);
        }
    }
    Vec3 feet() const { return cc->transform().position(); }
    CharacterController* cc = nullptr;
    PhysListener* ear = nullptr;
    float fallSpeed = 0;
};

} // namespace

TEST_F(PhysController, StandsGroundedOnTheFloor) {
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet().y, 0, 0.02f);
    EXPECT_TRUE(cc->collisionFlags() & CollidedBelow);
    walk({1, 0, 0}, 0.5f);
    EXPECT_TRUE(cc->isGrounded());
    // Half a second at 4 m/s is 2 m.
    EXPECT_NEAR(feet().x, 2, 0.05f);
    EXPECT_NEAR(cc->velocity().x, 4, 0.05f);
}

TEST_F(PhysController, SlidesAlongAWall) {
    box("Wall", {0, 1, 1.05f}, {10, 2, 0.1f});
    // Drops the contacts from landing, so that what is left comes from this walk.
    ear->hits.clear();
    walk(glm::normalize(Vec3(1, 0, 1)), 1.0f);
    // The wall's near face is at 1.05 - 0.05 = 1. Less the radius 0.3 and the skin 0.08, the axis
    // stops at 0.62.
    EXPECT_LT(feet().z, 0.625f) << "the wall holds it";
    EXPECT_GT(feet().z, 0.5f);
    EXPECT_GT(feet().x, 2.2f) << "it keeps sliding along the wall";
    EXPECT_TRUE(cc->collisionFlags() & CollidedSides);
    bool wallHit = false;
    for (const ControllerHit& h : ear->hits)
        if (h.collider && h.object().name == "Wall") {
            wallHit = true;
            EXPECT_NEAR(h.normal.z, -1, 0.05f);
            EXPECT_GT(h.moveDirection.z, 0.1f);
            EXPECT_NEAR(glm::length(h.moveDirection), 1, 1e-3f);
        }
    EXPECT_TRUE(wallHit);
}

// Boxes turned about the vertical are swept analytically, others with Bullet's general sweep; either
// way the character stops its skin away from the face it walks into and slides along it.
TEST_F(PhysController, KeepsItsSkinFromTheFaceOfATurnedWall) {
    struct Case {
        const char* name;
        Vec3 degrees; // the wall's turn; about X it leans in its own plane, so the face stays put
    } cases[] = {{"square", {0, 0, 0}},
                 {"turned 30", {0, 30, 0}},
                 {"turned -20", {0, -20, 0}},
                 {"leaning in its plane", {12, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cc->transform().localPosition = {0, 0, 0};
        fallSpeed = 0;
        // Built by hand because box() takes no rotation. The collider is refreshed once its size
        // is set.
        SceneObject* wall = engine.createObject("Wall");
        wall->transform.localPosition = {1.5f, 1, 0};
        wall->transform.localRotation = quatFromEuler(c.degrees);
        auto* box = wall->addComponent<BoxCollider>();
        box->size = {0.2f, 2, 6};
        box->refresh();
        frames(1);
        ear->hits.clear();
        walk({1, 0, 0}, 1.0f);
        // The face the player meets is the box's local -X side, so its normal is that axis turned
        // with the wall. Half the 0.2 thickness along it gives a point on the face.
        const Vec3 normal = wall->transform.rotation() * Vec3(-1, 0, 0);
        const Vec3 onFace = wall->transform.position() + normal * 0.1f;
        const Vec3 axis = feet() + Vec3(0, 0.5f, 0);
        // The distance from the capsule's axis to the face, measured along the normal, which makes
        // one check serve every angle.
        EXPECT_NEAR(glm::dot(axis - onFace, normal), 0.3f + 0.08f, 0.01f);
        EXPECT_TRUE(cc->isGrounded());
        EXPECT_NEAR(feet().y, 0, 0.02f);
        bool wallHit = false;
        for (const ControllerHit& h : ear->hits)
            if (h.collider && h.object().name == "Wall") {
                wallHit = true;
                EXPECT_NEAR(glm::dot(h.normal, normal), 1, 0.01f);
            }
        EXPECT_TRUE(wallHit);
        engine.destroy(wall);
        frames(1);
    }
}

TEST_F(PhysController, ClimbsAStepBelowTheStepOffsetButNotOneAbove) {
    struct Case {
        float height;
        bool climbs;
    } cases[] = {{0.1f, true}, {0.25f, true}, {0.45f, false}, {0.8f, false}};
    for (const Case& c : cases) {
        cc->transform().localPosition = {0, 0, 0};
        fallSpeed = 0;
        // The front face is at x = 2.5 - 1.5 = 1 and the top runs on to x = 4, so a walk of 3 m
        // ends on the step if it is climbed.
        SceneObject* step = box("Step", {2.5f, c.height * 0.5f, 0}, {3, c.height, 4});
        walk({0, 0, 0}, 0.2f);
        walk({1, 0, 0}, 0.75f);
        if (c.climbs) {
            EXPECT_NEAR(feet().y, c.height, 0.03f) << c.height;
            EXPECT_GT(feet().x, 2.0f) << c.height;
            EXPECT_TRUE(cc->isGrounded()) << c.height;
        } else {
            EXPECT_NEAR(feet().y, 0, 0.03f) << c.height;
            // A blocked capsule touches the face with its axis at 1 - 0.3 = 0.7 at the latest.
            EXPECT_LT(feet().x, 1.0f - 0.3f + 0.01f) << c.height;
        }
        engine.destroy(step);
        frames(1);
    }
}

TEST_F(PhysController, DoesNotTunnelThroughAThinWallAtRunSpeed) {
    box("Wall", {1, 1, 0}, {0.1f, 2, 4});
    // Each move covers 4 / 30 = 0.13 m, more than the wall's 0.1 m, so testing only the end
    // position could skip it. The later walk takes 4 m per move.
    walk({1, 0, 0}, 2.0f, 4.0f, 1.0f / 30);
    EXPECT_LT(feet().x, 1 - 0.05f - 0.3f + 0.01f);
    EXPECT_GT(feet().x, 0.5f);
    // Nor at a frame rate far worse than the game's.
    walk({1, 0, 0}, 1.0f, 40.0f, 1.0f / 10);
    EXPECT_LT(feet().x, 1 - 0.05f - 0.3f + 0.01f);
}

TEST_F(PhysController, WalksUpAGentleRampAndNotASteepOne) {
    struct Case {
        float degrees;
        bool climbs;
    } cases[] = {{25, true}, {65, false}};
    for (const Case& c : cases) {
        cc->transform().localPosition = {0, 0, 0};
        fallSpeed = 0;
        // A long plank tilted about Z, rising along +X from x = 1.
        SceneObject* ramp = engine.createObject("Ramp");
        const float len = 6, a = glm::radians(c.degrees);
        // The centre is half the plank's length up the slope from x = 1, so its lower end meets
        // the floor there. Lowering it by 0.05 sinks half its thickness, leaving little lip to
        // climb.
        ramp->transform.localPosition = {1 + std::cos(a) * len * 0.5f, std::sin(a) * len * 0.5f - 0.05f, 0};
        ramp->transform.setEulerAngles({0, 0, c.degrees});
        auto* bc = ramp->addComponent<BoxCollider>();
        bc->size = {len, 0.1f, 4};
        bc->refresh();
        walk({0, 0, 0}, 0.2f);
        walk({1, 0, 0}, 1.0f);
        if (c.climbs)
            EXPECT_GT(feet().y, 0.8f) << c.degrees;
        else
            EXPECT_LT(feet().y, 0.45f) << c.degrees;
        engine.destroy(ramp);
        frames(1);
    }
}

TEST_F(PhysController, IsNotGroundedWhileJumping) {
    fallSpeed = 4;
    // Grounded is checked before any tick, so move() itself has to update it.
    cc->move({0, fallSpeed / 60, 0});
    EXPECT_FALSE(cc->isGrounded());
    // Twenty frames take 20 * 9.81 / 60 = 3.3 off the initial 4 m/s, so the player is still rising
    // at the end and must not count as grounded.
    for (int i = 0; i < 20; ++i) {
        fallSpeed -= 9.81f / 60;
        cc->move({0, fallSpeed / 60, 0});
        engine.tick(1.0f / 60);
        EXPECT_FALSE(cc->isGrounded()) << "frame " << i;
    }
}

namespace {
// What the game's push behaviour does with a bump.
struct Pusher : PhysListener {
    float strength = 3;
    // Calling the base keeps the hit recorded. Colliders without a body and kinematic bodies are
    // left alone, and the push has no vertical part.
    void onControllerColliderHit(const ControllerHit& h) override {
        PhysListener::onControllerColliderHit(h);
        if (Rigidbody* b = h.rigidbody(); b && !b->isKinematic)
            b->setVelocity({h.moveDirection.x * strength, 0, h.moveDirection.z * strength});
    }
};
} // namespace

TEST_F(PhysController, BumpsTellTheCharacterWhatItHitAndBodiesCanBePushed) {
    auto* pusher = cc->object().addComponent<Pusher>();
    cc->object().setTag("Player");
    SceneObject* crate = box("Crate", {1.2f, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
    Rigidbody* b = body(crate);
    auto* crateEar = crate->addComponent<PhysListener>();
    walk({0, 0, 0}, 0.2f);
    walk({1, 0, 0}, 0.5f);
    bool bumped = false;
    for (const ControllerHit& h : pusher->hits)
        if (h.collider && h.object().name == "Crate") {
            EXPECT_EQ(h.rigidbody(), b);
            // Contacts with other directions may occur too, so one nearly straight along +X is
            // enough.
            if (h.moveDirection.x > 0.95f) bumped = true;
        }
    EXPECT_TRUE(bumped) << "hit while walking along +X";
    EXPECT_GT(crate->transform.position().x, 1.4f) << "the push moved the crate";
    EXPECT_GE(crateEar->collisions, 1) << "the crate felt the character";
    // The crate's listener sees the player as the other party, so the tag set above is what it
    // receives.
    EXPECT_EQ(crateEar->lastCollisionTag, "Player");
}
