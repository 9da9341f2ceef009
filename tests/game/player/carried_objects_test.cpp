// Objects carried in the mouth, in the real Gameplay scene (so the HUD's drop button and the
// level controller are the real ones): a pick-up wins the level except in level 15, a delivery
// into a drop zone advances the task exactly once, the drop button drops only what is carried,
// and an object destroyed in the mouth leaves no button behind.
#include "support/game_fixture.h"

#include "core/game_manager.h"
#include "gameplay/gameplay_handler.h"
#include "gameplay/ui_manager.h"
#include "player/objects/carried.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"

#include <algorithm>

namespace hbtest {
namespace {

class CarriedObjects : public GameTest {
protected:
    // The Gameplay scene at LEVEL of Cat Mode, set up, with a test yard far outside the house:
    // a floor, a drop zone and a spot above it that stands in for the character's mouth.
    void playLevel(int level) {
        boot();
        frames(2);
        GameManager::instance->LevelSelected = level;
        ASSERT_TRUE(engine->loadSceneImmediate("Gameplay"));
        runSeconds(5);
        gh = GameplayHandler::instance.get();
        ui = UIManager::instance.get();
        ASSERT_TRUE(gh && ui && ui->DropButton && ui->DropButton->getComponent<hb::Button>());
        yard = engine->createObject("Yard");
        yard->transform.localPosition = {100, 0, 100};
        solid("Floor", {0, -0.5f, 0}, {20, 1, 20});
        zone = solid("Zone", {0, 0.5f, 0}, {2, 1, 2}, true);
        zone->setTag("DropZone");
        mouth = engine->createObject("Mouth", yard);
        mouth->transform.localPosition = {0, 0.6f, 0};
        mouth->setActive(false);
    }
    hb::SceneObject* solid(const char* name, hb::Vec3 at, hb::Vec3 size, bool trigger = false) {
        hb::SceneObject* o = engine->createObject(name, yard);
        o->transform.localPosition = at;
        auto* c = o->addComponent<hb::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    // A carryable resting in the yard at X (off the zone), with its reach volume and its body.
    ObjectToPick* carryable(const char* name, float x) {
        hb::SceneObject* o = engine->createObject(name, yard);
        o->transform.localPosition = {x, 0.1f, 0};
        o->setTag("Interactable");
        engine->createObject("Look", o);
        o->addComponent<hb::BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
        auto* reach = o->addComponent<hb::BoxCollider>();
        reach->size = {1, 1, 1};
        reach->isTrigger = true;
        o->addComponent<hb::Rigidbody>()->mass = 0.3f;
        auto* pick = o->addComponent<ObjectToPick>();
        pick->ObjectInCatMouth = mouth;
        return pick;
    }
    void dropButton() { ui->DropButton->getComponent<hb::Button>()->Click(); }

    GameplayHandler* gh = nullptr;
    UIManager* ui = nullptr;
    hb::SceneObject* yard = nullptr;
    hb::SceneObject* zone = nullptr;
    hb::SceneObject* mouth = nullptr;
};

TEST_F(CarriedObjects, APickUpWinsTheLevelAtOnceExceptInLevel15) {
    for (int level : {2, 15}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        playLevel(level);
        ObjectToPick* fish = carryable("Fish", 5);
        frames(1);
        EXPECT_TRUE(fish->InGameplay);
        const int task = gh->CurrentCheckPoint;
        fish->OnInteract();
        EXPECT_FALSE(fish->object().activeSelf());
        EXPECT_TRUE(mouth->activeSelf()) << "the mouth copy shows";
        EXPECT_EQ(gh->CurrentCheckPoint, task + 1);
        EXPECT_EQ(ui->AlreadyWonOrLost, level != 15);
    }
}

TEST_F(CarriedObjects, ADeliveryAdvancesTheTaskOnceEvenWhenPickedAndDroppedAgainInTheZone) {
    playLevel(15);
    ObjectToPick* skates = carryable("Skates", 5);
    hb::SceneObject& skatesObject = skates->object(); // outlives the component, which goes on settling
    frames(1);
    const int task = gh->CurrentCheckPoint;
    skates->OnInteract();
    ASSERT_EQ(gh->CurrentCheckPoint, task + 1) << "the first pick-up is a task step";
    ui->DropButton->setActive(true);
    dropButton();
    EXPECT_FALSE(mouth->activeSelf());
    EXPECT_FALSE(ui->DropButton->activeSelf()) << "a drop hides the drop button";
    frames(3);
    EXPECT_EQ(gh->CurrentCheckPoint, task + 2) << "dropped into the zone: delivered";
    EXPECT_FALSE(skates->object().child(0)->activeSelf());
    EXPECT_FALSE(zone->activeSelf()) << "the zone hides unless DropZoneActive";

    skates->OnInteract(); // picked up again inside the zone before it settles
    dropButton();
    frames(3);
    EXPECT_EQ(gh->CurrentCheckPoint, task + 2) << "no second pick-up step and no second delivery";
    runSeconds(1.2);
    auto* rb = skatesObject.getComponent<hb::Rigidbody>();
    EXPECT_TRUE(rb->isKinematic) << "1 s after the delivery it settles";
    EXPECT_EQ(skatesObject.getComponent<ObjectToPick>(), nullptr) << "and can no longer be picked";
    EXPECT_FALSE(ui->InteractButton->activeSelf());
    dropButton(); // the listener went with the component
}

TEST_F(CarriedObjects, TheDropButtonDropsOnlyTheCarriedObjectAndFallsUnderPhysics) {
    playLevel(15);
    ObjectToPick* carried = carryable("Carried", 5);
    ObjectToPick* lying = carryable("Lying", -5);
    frames(1);
    const hb::Vec3 lyingAt = lying->object().transform.position();
    carried->OnInteract();
    ui->DropButton->setActive(true);
    dropButton();
    EXPECT_TRUE(carried->object().activeSelf());
    EXPECT_NEAR(glm::length(carried->object().transform.position() - mouth->transform.position()), 0, 1e-4)
        << "it leaves from the mouth";
    EXPECT_NEAR(glm::length(lying->object().transform.position() - lyingAt), 0, 1e-3)
        << "an object lying in the yard stays where it is";
    EXPECT_TRUE(lying->object().activeSelf());
    const float from = carried->object().transform.position().y;
    runSeconds(0.5);
    EXPECT_LT(carried->object().transform.position().y, from - 0.3f) << "it falls on its own body";
}

TEST_F(CarriedObjects, AnObjectDestroyedInTheMouthHidesItsCopyAndTheDropButton) {
    playLevel(15);
    ObjectToPick* cup = carryable("Cup", 5);
    frames(1);
    cup->OnInteract();
    ui->DropButton->setActive(true);
    hb::destroy(&cup->object());
    frames(1);
    EXPECT_FALSE(mouth->activeSelf());
    EXPECT_FALSE(ui->DropButton->activeSelf());
    dropButton();
}

TEST_F(CarriedObjects, RollerSkatesCountTheirFirstTwoDeliveriesAndNoMore) {
    playLevel(15);
    hb::SceneObject* o = engine->createObject("Skates", yard);
    engine->createObject("Look", o);
    o->addComponent<hb::BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    o->addComponent<hb::Rigidbody>()->isKinematic = true; // placed, not dropped
    auto* skates = o->addComponent<RollerScates>();
    skates->DropZoneActive = true;
    o->setActive(false);
    const int task = gh->CurrentCheckPoint;
    for (int entry = 1; entry <= 3; ++entry) {
        SCOPED_TRACE(entry);
        o->transform.localPosition = {0, 0.5f, 0}; // inside the zone
        o->setActive(true);
        frames(2);
        EXPECT_EQ(gh->CurrentCheckPoint, task + std::min(entry, 2));
        EXPECT_EQ(skates->Count, std::min(entry, 2));
        o->setActive(false);
        frames(1);
    }
    EXPECT_TRUE(zone->activeSelf()) << "DropZoneActive keeps the zone after the second delivery";
}

// The skates of level 15 carry both behaviours. Each row is one thing the player does, in
// order, and what the level and the skates show after it: one task step per delivery, the skates
// carriable again after the first, settled after the second, and nothing further after that.
TEST_F(CarriedObjects, SkatesCarryBothBehavioursAndEachDeliveryIsOneTaskStep) {
    playLevel(15);
    hb::SceneObject* second = solid("SecondZone", {-8, 0.5f, 0}, {2, 1, 2}, true);
    second->setTag("DropZone");
    ObjectToPick* pick = carryable("Skates", 5);
    hb::SceneObject& skates = pick->object();
    auto* counter = skates.addComponent<RollerScates>();
    frames(1);
    const int task = gh->CurrentCheckPoint;
    enum Act { Pick, DropInFirst, DropInSecond, DropBeside, Settle };
    struct Row {
        const char* what;
        Act act;
        int steps;      // task steps since the start
        bool carriable; // the ObjectToPick is still on the skates
        bool kinematic;
    };
    const Row rows[] = {
        {"first pick-up: a task step, no win", Pick, 1, true, false},
        {"dropped into the first zone: one step, not two", DropInFirst, 2, true, false},
        {"a second later they still lie loose", Settle, 2, true, false},
        {"picked up again: no step", Pick, 2, true, false},
        {"dropped beside the zones: nothing", DropBeside, 2, true, false},
        {"picked up once more", Pick, 2, true, false},
        {"dropped into the second zone: the second delivery", DropInSecond, 3, true, false},
        {"a second later they settle for good", Settle, 3, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        switch (row.act) {
        case Pick:
            ASSERT_NE(skates.getComponent<ObjectToPick>(), nullptr);
            skates.getComponent<ObjectToPick>()->OnInteract();
            break;
        case DropInFirst:
        case DropInSecond:
        case DropBeside:
            mouth->transform.localPosition = {row.act == DropInFirst    ? 0.0f
                                              : row.act == DropInSecond ? -8.0f
                                                                        : 4.0f,
                                              0.6f, 0};
            ui->DropButton->setActive(true); // as a drop zone (or none, beside them) left it
            dropButton();
            frames(3);
            break;
        case Settle:
            runSeconds(1.2);
            break;
        }
        EXPECT_EQ(gh->CurrentCheckPoint, task + row.steps);
        EXPECT_EQ(skates.getComponent<ObjectToPick>() != nullptr, row.carriable);
        EXPECT_EQ(skates.getComponent<hb::Rigidbody>()->isKinematic, row.kinematic);
        if (row.act == Pick) {
            EXPECT_FALSE(ui->AlreadyWonOrLost) << "a pick-up wins nothing in level 15";
        }
    }
    EXPECT_EQ(counter->Count, 2);
    skates.setActive(false);
    skates.transform.localPosition = {0, 0.5f, 0};
    skates.setActive(true);
    frames(2);
    EXPECT_EQ(gh->CurrentCheckPoint, task + 3) << "a third entry counts nothing";
}

TEST_F(CarriedObjects, AZoneWithoutATriggerAndAnObjectWithoutReachAreNamedOnce) {
    playLevel(15);
    hb::SceneObject* bare = engine->createObject("BareZone", yard);
    bare->setTag("DropZone");
    hb::SceneObject* o = engine->createObject("Unreachable", yard);
    o->addComponent<ObjectToPick>()->ObjectInCatMouth = mouth;
    frames(1);
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "has no trigger volume"), 1);
    o->getComponent<ObjectToPick>()->OnInteract();
    o->setActive(true);
    o->getComponent<ObjectToPick>()->OnInteract();
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "BareZone' has no trigger collider"), 1);
}

} // namespace
} // namespace hbtest
