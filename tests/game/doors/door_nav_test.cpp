// The opponent and the doors: a wall with one doorway between the opponent and where it is
// sent. While the door is shut the opponent waits on its side; once the player opens it, the
// opponent walks through. A locked door keeps it out for good.
#include "player/player_fixture.h"

#include "player/doors/door.h"

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/rigidbody.h"

namespace {

using playertest::PlayerTest;

class DoorNav : public PlayerTest {
protected:
    // The fixture's floor split along z = 0 by a wall with a 1.1 m doorway at x -0.55..0.55, its door
    // hinged at the west jamb, the doorway's volume beside the leaf, and the opponent south.
    void SetUp() override {
        PlayerTest::SetUp();
        floor();
        box("WallW", {-25.275f, 1.25f, 0}, {49.45f, 2.5f, 0.15f}, "Default");
        box("WallE", {25.275f, 1.25f, 0}, {49.45f, 2.5f, 0.15f}, "Default");
        hb::SceneObject* surface = engine->createObject("NavMesh");
        auto* s = surface->addComponent<hb::NavMeshSurface>();
        s->agentRadius = 0.3f;
        s->agentHeight = 1.8f;

        hb::SceneObject* root = engine->createObject("Door");
        root->transform.localPosition = {-0.55f, 0, 0};
        hb::SceneObject* way = engine->createObject("Doorway", root);
        auto* vol = way->addComponent<hb::NavMeshVolume>();
        vol->center = {0.55f, 1, 0};
        vol->size = {1.1f, 2, 0.6f};
        volume = vol;
        leaf = engine->createObject("Leaf", root);
        auto* solid = leaf->addComponent<hb::BoxCollider>();
        solid->center = {0.55f, 1.05f, 0};
        solid->size = {1.1f, 2.1f, 0.05f};
        leaf->addComponent<hb::Rigidbody>()->isKinematic = true;
        hb::SceneObject* trigger = box("Trigger", {0, 1, 0}, {1.1f, 2, 1.2f}, "Default", true);
        trigger->setParent(leaf);
        trigger->setTag("Interactable");
        door = trigger->addComponent<Door>();
        door->DoorObject = leaf;
        door->OpenDoorAxis = {0, 90, 0};

        hb::SceneObject* o = engine->createObject("Opponent");
        o->transform.localPosition = {0, 0, -4};
        agent = o->addComponent<hb::NavMeshAgent>();
        agent->radius = 0.3f;
        agent->speed = 2.5f;
        frames(2);
        ASSERT_TRUE(agent->isOnNavMesh());
        ASSERT_GT(volume->polygonCount(), 0);
    }

    // Sends the opponent north and lets it walk SECONDS; the furthest north it got.
    float walkNorth(double seconds) {
        EXPECT_TRUE(agent->setDestination({0, 0, 4}));
        float north = -100;
        for (int i = 0; i < int(seconds * 60); ++i) {
            frames(1);
            north = std::max(north, agent->transform().position().z);
        }
        return north;
    }

    hb::SceneObject* leaf = nullptr;
    Door* door = nullptr;
    hb::NavMeshVolume* volume = nullptr;
    hb::NavMeshAgent* agent = nullptr;
};

TEST_F(DoorNav, TheOpponentWaitsAtAShutDoorAndWalksThroughOnceThePlayerOpensIt) {
    EXPECT_EQ(volume->flags, Door::kNavClosed) << "a shut door closes its doorway";
    EXPECT_LT(walkNorth(5), -0.1f) << "held south of the shut door";
    door->OnInteract();
    EXPECT_EQ(volume->flags, Door::kNavOpen);
    runSeconds(5);
    EXPECT_GT(agent->transform().position().z, 3.5f) << "through the opened doorway";
}

TEST_F(DoorNav, ALockedDoorKeepsTheOpponentOut) {
    door->IsLocked(true);
    door->OnInteract();
    EXPECT_FALSE(door->isOpen());
    EXPECT_LT(walkNorth(8), -0.1f);
}

} // namespace
