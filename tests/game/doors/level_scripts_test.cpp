// The door levels' scripts on the gameplay fixture's level: cat level 0 locks every door and
// starts at task 2; cat level 4 keeps the garage doors locked through tasks 0-3, opens them at
// task 4 and takes the key from the cat's mouth at task 5; cat level 5 says the doors are locked
// at task 1. An unset scene reference is one warning naming the object, and the level plays on.
#include "gameplay/gameplay_fixture.h"

#include "gameplay/scripts/m0l0_level_handler.h"
#include "gameplay/scripts/m0l4_level_handler.h"
#include "gameplay/scripts/m0l5_level_handler.h"
#include "player/doors/door.h"

#include <string>
#include <vector>

namespace {

using hbtest::GameplayTest;

class DoorLevelScripts : public GameplayTest {
protected:
    // A door trigger (with its Door and a leaf) in the house's door list.
    Door* doorTrigger(const char* name) {
        hb::SceneObject* root = engine->createObject(name);
        hb::SceneObject* leaf = engine->createObject("Leaf", root);
        hb::SceneObject* trigger = engine->createObject("Trigger", leaf);
        auto* d = trigger->addComponent<Door>();
        d->DoorObject = leaf;
        gh->AllDoorTriggers.push_back(trigger);
        return d;
    }
    // The level's task list made N long.
    void tasks(int n) {
        auto& t = lvl().TasksDescription;
        while (int(t.size()) < n)
            t.push_back("Task " + std::to_string(t.size()));
    }
    hb::SceneObject* levelRoot() { return lvl().LevelHandler.get(); }
    // Cat level LEVEL with N tasks and its garage script SCRIPT on the level's root, given the
    // front and back trigger of the garage door.
    template <class Script>
    Script* garageLevel(int level, int n, Door*& one, Door*& two) {
        load(0, level);
        tasks(n);
        one = doorTrigger("GarageDoorFront");
        two = doorTrigger("GarageDoorBack");
        auto* script = levelRoot()->addComponent<Script>();
        script->GarageDoorTrigger1 = &one->object();
        script->GarageDoorTrigger2 = &two->object();
        return script;
    }
    hb::SceneObject* notice() {
        hb::SceneObject* n = ui->DoorLockedText.get();
        if (!n) {
            n = engine->createObject("DoorLockedText");
            n->setActive(false);
            ui->DoorLockedText = n;
        }
        return n;
    }
};

TEST_F(DoorLevelScripts, CatLevelZeroLocksEveryDoorAndBeginsAtTaskTwo) {
    load(0, 0);
    tasks(4);
    std::vector<Door*> doors = {doorTrigger("KitchenDoor"), doorTrigger("MainDoor"),
                                doorTrigger("PatioDoor")};
    levelRoot()->addComponent<M0L0_LevelHandler>();
    hb::SceneObject* shown = notice();
    frames(2);
    for (Door* d : doors)
        EXPECT_TRUE(d->Locked) << d->object().parent()->parent()->name;
    EXPECT_EQ(gh->CurrentCheckPoint, 2);
    EXPECT_EQ(objective(), lvl().TasksDescription[2]);
    EXPECT_FALSE(gh->LevelCompleteOrFail);
    doors[1]->OnInteract();
    EXPECT_TRUE(shown->activeSelf()) << "a locked door says so";
    EXPECT_FALSE(doors[1]->isOpen());
}

TEST_F(DoorLevelScripts, CatLevelZeroWithTwoTasksIsOverAtOnce) {
    load(0, 0);
    lvl().TasksDescription.resize(2);
    levelRoot()->addComponent<M0L0_LevelHandler>();
    frames(2);
    runSeconds(0.5);
    EXPECT_TRUE(gh->LevelCompleteOrFail) << "the two steps at start schedule the end cut-scene";
}

TEST_F(DoorLevelScripts, CatLevelFourOpensTheGarageAtTaskFourAndTakesTheKeyAtFive) {
    Door *one = nullptr, *two = nullptr;
    auto* script = garageLevel<M0L4_LevelHandler>(4, 7, one, two);
    hb::SceneObject* key = engine->createObject("KeyInMouth");
    script->KeyyInCatMouth = key;
    hb::SceneObject* drop = engine->createObject("DropButton");
    ui->DropButton = drop;
    frames(1);
    drop->setActive(true);
    for (int c = 0; c <= 5; ++c) {
        if (c > 0) gh->OnNextCheckpoint(0);
        ASSERT_EQ(gh->CurrentCheckPoint, c);
        const bool open = c >= 4;
        EXPECT_EQ(one->Locked, !open) << "task " << c;
        EXPECT_EQ(two->Locked, !open) << "task " << c;
        EXPECT_EQ(key->activeSelf(), c < 5) << "task " << c;
        EXPECT_EQ(drop->activeSelf(), c < 5) << "task " << c;
    }
    gh->OnNextCheckpoint(0);
    EXPECT_FALSE(one->Locked) << "task 6 changes nothing";
}

TEST_F(DoorLevelScripts, CatLevelFiveSaysTheDoorsAreLockedAtTaskOne) {
    Door *one = nullptr, *two = nullptr;
    garageLevel<M0L5_LevelHandler>(5, 4, one, two);
    hb::SceneObject* shown = notice();
    frames(1);
    EXPECT_TRUE(one->Locked && two->Locked);
    EXPECT_FALSE(shown->activeSelf());
    gh->OnNextCheckpoint(0);
    EXPECT_TRUE(shown->activeSelf());
    shown->setActive(false);
    gh->OnNextCheckpoint(0);
    EXPECT_FALSE(shown->activeSelf()) << "only task 1 shows it";
}

TEST_F(DoorLevelScripts, AnUnsetReferenceIsOneWarningNamingTheObjectAndTheLevelPlaysOn) {
    load(0, 4);
    tasks(7);
    Door* two = doorTrigger("GarageHallDoor");
    auto* script = levelRoot()->addComponent<M0L4_LevelHandler>();
    script->GarageDoorTrigger2 = &two->object();
    frames(1);
    const std::string where = levelRoot()->path();
    EXPECT_EQ(log.count("GarageDoorTrigger1, KeyyInCatMouth not set"), 1) << "one warning for both";
    EXPECT_TRUE(log.contains(where));
    EXPECT_TRUE(two->Locked) << "the door that is set is still locked";
    for (int k = 0; k < 5; ++k)
        gh->OnNextCheckpoint(0);
    EXPECT_EQ(gh->CurrentCheckPoint, 5);
    EXPECT_FALSE(two->Locked);
    EXPECT_EQ(log.count("not set"), 1) << "said once";
}

} // namespace
