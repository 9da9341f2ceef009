// The house's small spots: gems, the acid spill, the jump hint, the mask, the spots that finish a
// task, the volumes that end the level, the trap button, and the truck-box, fridge and cheese
// volumes that show the level's buttons. Task steps and outcomes are read from the gameplay
// fixture's controller and HUD.
#include "player/interaction_fixture.h"

#include "player/interaction/level_link.h"
#include "player/level_calls.h"
#include "player/zones/button_volumes.h"
#include "player/zones/level_triggers.h"
#include "player/zones/spot_zones.h"
#include "player/zones/task_switches.h"

#include "engine/anim/animator.h"

#include <functional>

namespace {

using playertest::InteractionTest;
using playertest::Presence;

// Checks the house's spot behaviours one at a time, mostly by calling OnInteract or onTriggerEnter
// by hand instead of moving a body into them; one test walks the cat through real volumes. spot()
// builds the volume and visitor() the collider that enters it, while levelScreens() supplies the
// controller and HUD whose counters and flags show the result. Tests that loop over cases call
// TearDown and SetUp for each one, so no checkpoint, flag or object carries over. Pointers taken
// before such a restart must not be used after it.
class Zones : public InteractionTest {
protected:
    // A trigger volume with the behaviour T on it, at CENTER, tagged TAG.
    template <class T>
    T* spot(const char* name, const char* tag = "Untagged", hb::Vec3 center = {0, 0.5f, 1.6f}) {
        hb::SceneObject* o = box(name, center, {1, 1, 1}, "Default", true);
        o->setTag(tag);
        return o->addComponent<T>();
    }
    hb::SceneObject* hidden(const char* name) {
        hb::SceneObject* o = engine->createObject(name);
        o->setActive(false);
        return o;
    }
    // A collider whose object carries TAG, to enter volumes by hand.
    hb::Collider& visitor(const char* tag) {
        // Stands at x 50, z 50, far from the spots near the origin, so that physics does not
        // report an entry of its own beside the one made by hand.
        hb::SceneObject* o = box(tag, {50, 0.5f, 50}, {0.2f, 0.2f, 0.2f}, "Default");
        o->setTag(tag);
        return *o->getComponent<hb::BoxCollider>();
    }
    // Reads only the controller's flag. An ending that opens the complete panel directly is seen
    // in ui->AlreadyWonOrLost instead, so some tests look at both.
    bool levelWon() { return gh->LevelCompleteOrFail; }

    // Set while a case builds its spot and read by the same case's check; it points into that
    // case's scene, so it is stale after the next TearDown.
    hb::SceneObject* extra = nullptr; // a case's own object
};

// Gems, the mask and the spots that finish a task hide themselves when they fire: a second use
// (a button bound to them, a walk-in during a delayed removal) changes nothing.
TEST_F(Zones, SpotsThatHideThemselvesFireOnce) {
    // The spot is built by a function, not stored in the table, because the table is filled before
    // the restart that replaces the engine. The check runs after two uses and expects the result
    // of one.
    struct Case {
        const char* what;
        std::function<I_interactables*()> make;
        std::function<void()> expectOnce;
    };
    const Case cases[] = {
        {"ZoneHandler", [this] { return spot<ZoneHandler>("Gem"); },
         [this] {
             // The gem adds 1 to the level's count and 1 to the stored total; if the second use
             // also paid, both would read 2. Coins must stay untouched.
             EXPECT_EQ(ui->TempGems, 1);
             EXPECT_EQ(gm->Gdata->Gems, 1);
             EXPECT_EQ(ui->TempCoins, 0);
         }},
        {"Disactive",
         [this] {
             // With a three-second delay the object still exists at the second use, so it is the
             // spot's own guard, not its removal, that keeps the checkpoint at 1.
             auto* d = spot<Disactive>("Sock");
             d->CheckPointUpdate = true;
             d->Destroy = true;
             d->Delay = 3;
             return d;
         },
         [this] { EXPECT_EQ(gh->CurrentCheckPoint, 1); }},
        {"Mask",
         [this] {
             auto* m = spot<Mask>("Mask", "Interactable");
             // The same hidden object goes to the mask and to extra, so the check can find it
             // later.
             m->maskOnCatHead = extra = hidden("MaskOnHead");
             return m;
         },
         [this] {
             EXPECT_TRUE(extra->activeSelf());
             EXPECT_TRUE(ui->AlreadyWonOrLost) << "the mask wins: the complete panel opens";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once, so even the first case tears that one down
        // before building its own.
        TearDown();
        SetUp();
        levelScreens();
        // Starts the stored total from a known value, so the check can expect exactly 1.
        gm->Gdata->Gems = 0;
        I_interactables* it = c.make();
        frames(1);
        // Both uses come in the same frame, so the spot has to remember the first at once and not
        // wait for a later update.
        it->OnInteract();
        it->OnInteract();
        frames(1);
        c.expectOnce();
    }
}

TEST_F(Zones, AGemWithoutTheHudStillLeavesItsSparkleAndHides) {
    // levelScreens() is not called here, so there is no HUD to count the gem.
    auto* gem = spot<ZoneHandler>("Gem", "Untagged", {2, 0.5f, 3});
    hb::SceneObject* sparkle = hidden("Sparkle");
    gem->Partcicle = sparkle;
    frames(1);
    gem->OnInteract();
    EXPECT_FALSE(gem->object().activeSelf());
    hb::SceneObject* copy = nullptr;
    // The copy carries the template's name, so the search skips the template itself by pointer.
    for (const auto& o : engine->activeScene().roots())
        if (o.get() != sparkle && o->name == "Sparkle") copy = o.get();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeSelf());
    // The gem is at (2, 0.5, 3), so the sparkle appears 0.15 to the side and 0.1 above it.
    EXPECT_NEAR(glm::length(copy->transform.position() - hb::Vec3(2.15f, 0.6f, 3)), 0, 1e-4);
}

// The character walks along +z through a gem and a spill (walk-in volumes): the gem pays once
// and the spill kills once; coming back into the spill (its OnInteract again) kills no more.
TEST_F(Zones, WalkingThroughTheSpillKillsOnceAndThroughAGemPaysOnce) {
    floor();
    Presence p = presence();
    levelScreens();
    gh->OnSkipCutCamBtnClick(); // play begins: the controls are live
    // The spill acts on the controller's current player, so the cat that walks has to be
    // registered here.
    gh->CurrentPlayer = p.cat.object;
    int deaths = 0;
    // Counts deaths through the level hook; it is installed after levelScreens() because gh, its
    // owner, has to exist.
    player::levelHooks().characterDied.install(gh, [&] { ++deaths; });
    gm->Gdata->Gems = 0;
    spot<ZoneHandler>("Gem", "Untagged", {0, 0.5f, 1.2f});
    // Each volume is 1 m deep: the gem covers z 0.7 to 1.7 and the spill 2.5 to 3.5, so one
    // straight walk meets the gem first.
    auto* acid = spot<AcidZone>("Spill", "Untagged", {0, 0.5f, 3.0f});
    frames(1);
    walk(1.2);
    EXPECT_EQ(ui->TempGems, 1);
    EXPECT_EQ(gm->Gdata->Gems, 1);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(p.cat.mc->CanControll);
    // Called by hand in place of a second walk, since the death has already taken the controls
    // away.
    acid->OnInteract();
    EXPECT_EQ(deaths, 1) << "the fail sequence runs once";
}

TEST_F(Zones, TheSpillSparesACharacterWhoseLevelIsDecided) {
    Presence p = presence();
    levelScreens();
    gh->CurrentPlayer = p.cat.object;
    int deaths = 0;
    player::levelHooks().characterDied.install(gh, [&] { ++deaths; });
    auto* acid = spot<AcidZone>("Spill");
    frames(1);
    // The end cut-scene decides the level, and it has to come before the spill is used for the
    // case to mean anything.
    gh->PlayEndCutCam();
    acid->OnInteract();
    EXPECT_EQ(deaths, 0) << "won already: walking into the spill in the end cut-scene is harmless";
}

TEST_F(Zones, TheSpillWithoutACharacterInPlaySaysSo) {
    levelScreens();
    gh->CurrentPlayer = nullptr;
    auto* acid = spot<AcidZone>("Spill");
    frames(1);
    acid->OnInteract();
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "AcidZone"), 1);
    // A missing character must not count as a death: the level stays open and only the warning is
    // left.
    EXPECT_FALSE(gh->LevelCompleteOrFail);
}

TEST_F(Zones, TheJumpAreaShowsTheHint) {
    levelScreens();
    ui->JumpText = hidden("JumpText");
    auto* jump = spot<JumpArea>("Jump");
    frames(1);
    jump->OnInteract();
    EXPECT_TRUE(ui->JumpText->activeSelf());
}

TEST_F(Zones, ObjectActiveShowsItsObjectAndAdvancesOnlyWhenAsked) {
    // Both settings run on a fresh level, so the checkpoint starts at 0 and ends at 1 only when
    // the update was asked for.
    for (bool update : {false, true}) {
        SCOPED_TRACE(update);
        TearDown();
        SetUp();
        levelScreens();
        auto* on = spot<ObjectActive>("Lamp");
        on->ObjectToActive = hidden("Light");
        on->UpdateCheckPoint = update;
        frames(1);
        on->OnInteract();
        EXPECT_TRUE(on->ObjectToActive->activeSelf());
        EXPECT_EQ(gh->CurrentCheckPoint, update ? 1 : 0);
    }
}

// Delay 3 with Destroy: the task advances at once, the object goes 3 s later, and as the last
// task's advance it holds the end cut-scene back by the same 3 s.
TEST_F(Zones, ADestroyingSpotAdvancesAtOnceAndGoesThreeSecondsLater) {
    levelScreens();
    // Tasks count from 0, so 2 is the third; the advance to 3 completes the level.
    gh->CurrentCheckPoint = 2; // the fixture's level has three tasks: this is the last
    auto* d = spot<Disactive>("Hamster cage latch");
    d->CheckPointUpdate = true;
    d->Destroy = true;
    d->Delay = 3;
    // A checked reference, because the object is destroyed during the test and a plain pointer
    // could not be asked whether it still exists.
    hb::Ref<hb::SceneObject> latch = &d->object();
    frames(1);
    d->OnInteract();
    // Read before another frame runs: the advance does not wait for the delay.
    EXPECT_EQ(gh->CurrentCheckPoint, 3);
    runSeconds(2.9);
    EXPECT_TRUE(latch.isValid()) << "still there before its delay";
    EXPECT_FALSE(levelWon());
    runSeconds(0.2);
    EXPECT_FALSE(latch.isValid()) << "removed after 3 s";
    EXPECT_TRUE(levelWon()) << "the end cut-scene follows after the same delay";
}

TEST_F(Zones, TheFreeObjectShowsOnlyInLevelFourteen) {
    // Level 13 is the neighbour that must not show the object, which rules out a condition like
    // "13 and up".
    for (int level : {13, 14}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        levelScreens(level);
        auto* d = spot<Disactive>("Cage door");
        d->CheckPointUpdate = true;
        d->free = hidden("Hamster");
        frames(1);
        d->OnInteract();
        EXPECT_FALSE(d->object().activeSelf()) << "without Destroy it hides at once";
        EXPECT_EQ(d->free->activeSelf(), level == 14);
    }
}

// Which entering collider ends the level, for each volume that ends it.
TEST_F(Zones, LevelEndingVolumesReactToTheirOwnVisitor) {
    struct Case {
        const char* what;
        // Takes the volume's own tag, because one of these behaviours decides by that and not by
        // who enters.
        std::function<hb::Behaviour*(const char* ownTag)> make;
        const char* ownTag;
        const char* visitorTag;
        bool ends;
        bool panelAtOnce; // the complete panel without a cut-scene
    };
    auto lct = [this](const char* t) { return spot<LevelCompleteTrigger>("End", t); };
    auto shoes = [this](const char* t) { return spot<ShoseLevelComplete>("ShoeZone", t); };
    auto com = [this](const char* t) { return spot<TriggerLevelCom>("Finish", t); };
    auto lt = [this](const char* t) { return spot<LevelTrigger>("Exit", t); };
    // The first two rows show the odd one: LevelCompleteTrigger ends the level for an untagged
    // visitor when its own tag is "Trigger", and ignores even the player when it is untagged. The
    // other three look at the visitor's tag.
    const Case cases[] = {
        {"LevelCompleteTrigger, own tag Trigger", lct, "Trigger", "Untagged", true, false},
        {"LevelCompleteTrigger, untagged", lct, "Untagged", "Player", false, false},
        {"ShoseLevelComplete, shoes", shoes, "Untagged", "Shoes", true, false},
        {"ShoseLevelComplete, the player", shoes, "Untagged", "Player", false, false},
        {"TriggerLevelCom, the player", com, "Untagged", "Player", true, true},
        {"TriggerLevelCom, a box", com, "Untagged", "Box", false, false},
        {"LevelTrigger, the player", lt, "Untagged", "Player", true, false},
        {"LevelTrigger, shoes", lt, "Untagged", "Shoes", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        levelScreens();
        hb::Behaviour* b = c.make(c.ownTag);
        frames(1);
        b->onTriggerEnter(visitor(c.visitorTag));
        // TriggerLevelCom may end the level by the panel alone, so either flag counts as an
        // ending. The next check tells the two ways apart, with no time passed since the entry.
        EXPECT_EQ(levelWon() || ui->AlreadyWonOrLost, c.ends);
        EXPECT_EQ(ui->AlreadyWonOrLost, c.panelAtOnce);
    }
}

TEST_F(Zones, TheTrapButtonShowsItsButtonOnceAndItsSparksOnlyInLevelTwelve) {
    for (int level : {11, 12}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        levelScreens(level);
        auto* b = spot<InteracableButton>("RedButton");
        b->Particale = hidden("Sparks");
        b->Interacablebutton = hidden("PressBtn");
        b->Trap = engine->createObject("Net");
        frames(1);
        // The wrong visitor has to come first, because the player's entry hides the volume.
        b->onTriggerEnter(visitor("Untagged"));
        EXPECT_FALSE(b->Interacablebutton->activeSelf()) << "only the player springs it";
        b->onTriggerEnter(visitor("Player"));
        EXPECT_TRUE(b->Interacablebutton->activeSelf());
        EXPECT_EQ(b->Particale->activeSelf(), level == 12);
        EXPECT_FALSE(b->object().activeSelf()) << "the volume fires once";
        // Entering only offers the button; pressing it is what removes the trap and decides the
        // level.
        b->ButtonAction();
        EXPECT_FALSE(b->Trap->activeSelf());
        EXPECT_TRUE(levelWon());
    }
}

TEST_F(Zones, TheFridgeShowsItsButtonToThePlayerOnly) {
    levelScreens();
    hb::SceneObject* generic = gh->interactionBtn.get();
    ASSERT_NE(generic, nullptr);
    // Shown first, so that the fridge hiding it can be seen.
    generic->setActive(true);
    auto* fridge = spot<FrigeOpen>("FridgeFront");
    fridge->PickButton = hidden("OpenFridgeBtn");
    frames(1);
    EXPECT_EQ(FrigeOpen::Instance.get(), fridge);
    fridge->onTriggerEnter(visitor("Player"));
    EXPECT_TRUE(fridge->PickButton->activeSelf());
    EXPECT_FALSE(generic->activeSelf()) << "the generic interaction button makes way";
    // The visitor's tag is read again at every entry, so a box arriving after the player takes the
    // button away.
    fridge->onTriggerEnter(visitor("Box"));
    EXPECT_FALSE(fridge->PickButton->activeSelf()) << "anything else entering hides it";
}

TEST_F(Zones, TheCheeseAndTheTruckBoxShowTheirButtonsOnEveryEntry) {
    levelScreens();
    auto* cheese = spot<CheeseCollider>("Cheese");
    cheese->ButtonInteract = hidden("TakeCheeseBtn");
    ui->joyStick = engine->createObject("Joystick");
    struct BoxCase {
        const char* ownTag;
        bool shown;
        bool stickHidden;
    };
    // The volume's own tag decides: "TuckBox" shows the button and hides the joystick, "Box" shows
    // the button and leaves the joystick, and an untagged volume does neither.
    const BoxCase boxes[] = {{"TuckBox", true, true}, {"Box", true, false}, {"Untagged", false, false}};
    // Filled in the order of boxes, so the same index finds a volume and its expected result.
    std::vector<TuckBocOpen*> trucks;
    for (const BoxCase& c : boxes) {
        auto* t = spot<TuckBocOpen>("TruckBox", c.ownTag);
        t->interactbtn = hidden("TruckBtn");
        trucks.push_back(t);
    }
    frames(1);
    EXPECT_EQ(CheeseCollider::Instance.get(), cheese);
    // Three of these volumes exist, and the later two must not replace the first as the shared
    // instance.
    EXPECT_EQ(TuckBocOpen::Instance.get(), trucks[0]) << "the first to come alive";
    // The second round shows that the volume is not used up: the player brings the button back
    // after another visitor has hidden it.
    for (int k = 0; k < 2; ++k) {
        cheese->onTriggerEnter(visitor("Player"));
        EXPECT_TRUE(cheese->ButtonInteract->activeSelf());
        cheese->onTriggerEnter(visitor("Untagged"));
        EXPECT_FALSE(cheese->ButtonInteract->activeSelf());
    }
    for (size_t k = 0; k < trucks.size(); ++k) {
        SCOPED_TRACE(boxes[k].ownTag);
        // The "TuckBox" volume hides the shared joystick, so it is shown again before each case;
        // otherwise the next one would see it hidden already.
        ui->joyStick->setActive(true);
        trucks[k]->onTriggerEnter(visitor("Untagged"));
        EXPECT_EQ(trucks[k]->interactbtn->activeSelf(), boxes[k].shown);
        EXPECT_EQ(!ui->joyStick->activeSelf(), boxes[k].stickHidden);
    }
}

TEST_F(Zones, OpeningTheTruckBoxStartsItsAnimationAndEndsTheLevel) {
    levelScreens();
    auto* t = spot<TuckBocOpen>("TruckBox", "TuckBox");
    t->interactbtn = engine->createObject("TruckBtn");
    t->Tuck = engine->createObject("Truck");
    auto* anim = t->Tuck->addComponent<hb::Animator>();
    // Switched off beforehand, so the check can see it come on.
    anim->setEnabled(false);
    frames(1);
    // Goes against its name: the call switches the truck's animator on, hides the button and
    // decides the level.
    t->AnimatorFalse();
    EXPECT_FALSE(t->interactbtn->activeSelf());
    EXPECT_TRUE(anim->enabled());
    EXPECT_TRUE(levelWon());
}

// The fridge level's controller operations reach the buttons of the fridge, truck-box and
// cheese volumes through their instances.
TEST_F(Zones, TheFridgeLevelsOperationsReachTheVolumesButtons) {
    levelScreens(8);
    auto* fridge = spot<FrigeOpen>("FridgeFront");
    // The fridge and truck buttons start shown and the cheese button starts hidden, each the
    // reverse of what the controller's calls should leave.
    fridge->PickButton = engine->createObject("OpenFridgeBtn");
    auto* truck = spot<TuckBocOpen>("TruckBox", "TuckBox");
    truck->interactbtn = engine->createObject("TruckBtn");
    auto* cheese = spot<CheeseCollider>("CheeseSpot");
    cheese->ButtonInteract = hidden("CheeseBtn");
    // The controller finds the volumes through their static instances, so they get a frame to
    // register before it is called.
    frames(1);
    gh->MouseCheeze();
    EXPECT_TRUE(gh->Frige->getComponent<hb::Animator>()->enabled()) << "the fridge door swings";
    // The door's animator is on right after the call and off again by 2.1 s; the buttons and the
    // cheese's collider are checked only after that.
    runSeconds(2.1);
    EXPECT_FALSE(gh->Frige->getComponent<hb::Animator>()->enabled());
    EXPECT_FALSE(fridge->PickButton->activeSelf());
    EXPECT_FALSE(truck->interactbtn->activeSelf());
    EXPECT_TRUE(gh->cheezs->getComponent<hb::BoxCollider>()->enabled()) << "the cheese can be reached";
    gh->Cheese();
    EXPECT_TRUE(cheese->ButtonInteract->activeSelf());
    EXPECT_FALSE(gh->cheezs->activeSelf());
}

// A spot nobody can reach names itself once; a button-run spot and the cheese's volume that
// the fridge switches on later are reachable.
TEST_F(Zones, ASpotWithoutATriggerVolumeNamesItselfOnce) {
    // Functions again, because each behaviour has to be added to an object made after the restart.
    // The object gets no collider, which is what the warning is about.
    const std::function<void(hb::SceneObject*)> adders[] = {
        [](hb::SceneObject* o) { o->addComponent<ZoneHandler>(); },
        [](hb::SceneObject* o) { o->addComponent<AcidZone>(); },
        [](hb::SceneObject* o) { o->addComponent<Disactive>(); },
        [](hb::SceneObject* o) { o->addComponent<LevelTrigger>(); },
        [](hb::SceneObject* o) { o->addComponent<FrigeOpen>(); },
        [](hb::SceneObject* o) { o->addComponent<InteracableButton>(); },
    };
    for (const auto& add : adders) {
        TearDown();
        SetUp();
        // Drops what the restart logged, so the count covers this object alone.
        log.clear();
        hb::SceneObject* o = engine->createObject("Nowhere");
        add(o);
        // Three frames, so a warning repeated every frame would be counted three times.
        frames(3);
        EXPECT_EQ(countLog(hb::LogLevel::Warning, "'Nowhere' has no trigger volume"), 1);
    }
    TearDown();
    SetUp();
    log.clear();
    hb::SceneObject* btn = engine->createObject("TakeBtn");
    // The button on the same object is the other way to reach the spot, so no volume is needed.
    btn->addComponent<hb::Button>();
    btn->addComponent<Disactive>();
    hb::SceneObject* cheese = box("Cheese", {0, 1, 0}, {0.3f, 0.3f, 0.3f}, "Default", true);
    // The trigger is there but switched off, which must not be taken for a missing one.
    cheese->getComponent<hb::BoxCollider>()->setEnabled(false);
    cheese->addComponent<CheeseCollider>();
    frames(2);
    // The text is searched without an object name, so a warning from either object would fail the
    // test.
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "has no trigger volume"), 0);
}

} // namespace
