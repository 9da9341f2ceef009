// The character's presence: trigger volumes it walks into offer the interact button (tagged
// "Interactable") or act at once (walk-in objects), drop zones show the drop button, water
// splashes; the button and the E key reach the nearest object in reach; being caught.
#include "player/interaction_fixture.h"

#include "player/interaction/level_link.h"

#include "engine/input/input_system.h"

namespace {

using playertest::InteractionTest;
using playertest::Presence;

using Presence_ = InteractionTest;

TEST_F(Presence_, ATaggedVolumeShowsTheButtonAndAPressReachesItsObjectOnce) {
    floor();
    Presence p = presence();
    auto* fish = volume("Fish", {0, 0.5f, 1.6f}, {1, 1, 1});
    frames(1);
    p.interactWidget->Click();
    EXPECT_EQ(fish->interacts, 0) << "with nothing in reach a press does nothing";

    walk(0.8);
    ASSERT_TRUE(p.interactButton->activeSelf()) << "entering the volume shows the button";
    EXPECT_EQ(p.pm->InteractableObject.get(), &fish->object());
    EXPECT_EQ(fish->interacts, 0) << "nothing is called before the press";

    p.interactWidget->Click();
    EXPECT_EQ(fish->interacts, 1);
    EXPECT_FALSE(p.interactButton->activeSelf()) << "the press hides the button";
    press(PlayerManager::kInteractKey);
    frames(2);
    EXPECT_EQ(fish->interacts, 1) << "E does nothing while the button is hidden";

    p.interactButton->setActive(true);
    press(PlayerManager::kInteractKey);
    frames(2);
    EXPECT_EQ(fish->interacts, 2) << "E presses the shown button: the same object, still in reach";

    walk(1.5);
    EXPECT_FALSE(p.interactButton->activeSelf());
    EXPECT_FALSE(p.pm->InteractableObject.isValid()) << "leaving clears the object in reach";
}

TEST_F(Presence_, AWalkInVolumeActsOnEveryEntryAndNotOnLeaving) {
    floor();
    Presence p = presence();
    auto* mat = volume("Mat", {0, 0.5f, 1.6f}, {1, 1, 1}, "Untagged");
    frames(1);
    walk(0.8);
    EXPECT_EQ(mat->interacts, 1);
    EXPECT_FALSE(p.interactButton->activeSelf()) << "walk-in objects offer no button";
    walk(1.5);
    EXPECT_EQ(mat->interacts, 1) << "leaving does nothing";
    p.cat.object->transform.setEulerAngles({0, 180, 0});
    p.cat.camera->object().transform.setEulerAngles({0, 180, 0});
    walk(1.5);
    EXPECT_EQ(mat->interacts, 2) << "walking back in acts again";
}

TEST_F(Presence_, OfTwoOverlappingVolumesTheNearestIsInReachAndLeavingOneKeepsTheOther) {
    floor();
    Presence p = presence();
    auto* far = volume("Far", {0, 0.5f, 2.4f}, {1, 1, 3});
    auto* near = volume("Near", {0, 0.5f, 1.4f}, {1, 1, 1});
    frames(1);
    walk(0.6); // inside both: Far's volume reaches back to z 0.9, Near's to 0.9 as well
    ASSERT_TRUE(p.interactButton->activeSelf());
    EXPECT_EQ(p.pm->InteractableObject.get(), &near->object()) << "the nearer object";
    walk(0.8); // past Near, still inside Far
    EXPECT_TRUE(p.interactButton->activeSelf()) << "leaving one volume keeps the button for the other";
    EXPECT_EQ(p.pm->InteractableObject.get(), &far->object());
    p.interactWidget->Click();
    EXPECT_EQ(far->interacts, 1);
    EXPECT_EQ(near->interacts, 0);
}

TEST_F(Presence_, WaterThatIsAlsoADropZoneSplashesAndShowsTheDropButton) {
    floor();
    Presence p = presence();
    hb::SceneObject* splash = engine->createObject("Splash");
    splash->setActive(false);
    p.pm->WaterParticle = splash;
    p.pm->WaterParticlePos = engine->createObject("SplashPos");
    p.pm->WaterParticlePos->transform.localPosition = {3, 0, 3};
    hb::SceneObject* pool = box("Pool", {0, 0.5f, 1.6f}, {1, 1, 1}, "Water", true);
    pool->setTag("DropZone");
    frames(1);
    walk(0.8);
    EXPECT_TRUE(p.dropButton->activeSelf());
    hb::SceneObject* copy = nullptr;
    for (const auto& o : engine->activeScene().roots())
        if (o.get() != splash && o->name == "Splash") copy = o.get();
    ASSERT_NE(copy, nullptr) << "a splash copy was made";
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_NEAR(copy->transform.position().x, 3, 1e-4);
    const hb::Ref<hb::SceneObject> splashCopy = copy;
    runSeconds(3.2);
    EXPECT_FALSE(splashCopy.isValid()) << "the splash copy goes once it is over";
    walk(1.5);
    EXPECT_TRUE(p.dropButton->activeSelf()) << "leaving a drop zone does not hide the drop button";
}

TEST_F(Presence_, QPressesTheDropButtonOnlyWhileItShows) {
    floor();
    Presence p = presence();
    int drops = 0;
    p.dropWidget->onClick.addListener([&] { ++drops; });
    frames(1);
    press(PlayerManager::kDropKey);
    frames(2);
    EXPECT_EQ(drops, 0);
    p.dropButton->setActive(true);
    press(PlayerManager::kDropKey);
    frames(2);
    EXPECT_EQ(drops, 1);
}

TEST_F(Presence_, InteractablesThatCannotWorkSayItOnceAndBreakNothing) {
    floor();
    Presence p = presence();
    // Tagged without the component: nothing happens, the button stays hidden.
    box("Sign", {0, 0.5f, 1.6f}, {1, 1, 1}, "Default", true)->setTag("Interactable");
    frames(1);
    walk(0.8);
    EXPECT_FALSE(p.interactButton->activeSelf());
    p.interactWidget->Click();

    // Destroyed while in reach: the exit comes at once and the button hides.
    auto* cup = volume("Cup", {0, 0.5f, 2.0f}, {1, 1, 1});
    frames(2);
    ASSERT_TRUE(p.interactButton->activeSelf());
    hb::destroy(&cup->object());
    frames(2);
    EXPECT_FALSE(p.interactButton->activeSelf());
    p.interactWidget->Click(); // the object is gone: nothing to reach, no crash
}

TEST_F(Presence_, CaughtThePlayerSwapsTargetsOnceAndNotAfterTheOutcome) {
    floor();
    levelScreens();
    Presence p = presence();
    p.pm->PlayerTarget = engine->createObject("Body");
    p.pm->RotatorTarget = engine->createObject("Rotator");
    p.pm->RotatorTarget->setActive(false);
    p.pm->CatchParticle = engine->createObject("Stars");
    p.pm->CatchParticle->setActive(false);
    frames(1);
    p.pm->Catch();
    EXPECT_FALSE(p.pm->PlayerTarget->activeSelf());
    EXPECT_TRUE(p.pm->RotatorTarget->activeSelf());
    EXPECT_TRUE(p.pm->CatchParticle->activeSelf());
    runSeconds(2.9);
    EXPECT_FALSE(ui->LevelFailed->activeSelf()) << "the fail panel waits 3 s";
    runSeconds(0.3);
    EXPECT_TRUE(ui->LevelFailed->activeSelf());
}

TEST_F(Presence_, ACatchAfterTheLevelIsWonChangesNothing) {
    floor();
    levelScreens();
    Presence p = presence();
    p.pm->PlayerTarget = engine->createObject("Body");
    frames(1);
    gh->PlayEndCutCam();
    ASSERT_TRUE(gh->LevelCompleteOrFail);
    p.pm->Catch();
    EXPECT_TRUE(p.pm->PlayerTarget->activeSelf());
    runSeconds(4);
    EXPECT_FALSE(ui->LevelFailed->activeSelf());
}

// The level controller and the HUD hand their calls down when they wake; once they are gone the
// player's objects read them as absent instead of calling into a destroyed screen.
TEST_F(Presence_, TheScreensCallsLastAsLongAsTheScreens) {
    levelScreens();
    ASSERT_TRUE(player::level::hudPresent());
    EXPECT_EQ(player::level::hudDropButton(), ui->DropButton.get());
    EXPECT_EQ(player::level::currentOpponent(), gh->CurrentEnemyAi.get());
    EXPECT_FALSE(player::level::outcomeDecided());
    gh->LevelCompleteOrFail = true;
    EXPECT_TRUE(player::level::outcomeDecided()) << "a query reads the controller as it is now";

    // A second HUD takes over; the first one going leaves the second's calls in place.
    auto* second = engine->createObject("SecondHud")->addComponent<UIManager>();
    hb::destroy(&ui->object());
    frames(1);
    EXPECT_TRUE(player::level::hudPresent());
    hb::destroy(&second->object());
    hb::destroy(&gh->object());
    frames(1);
    EXPECT_FALSE(player::level::hudPresent());
    EXPECT_EQ(player::level::hudInteractButton(), nullptr);
    EXPECT_EQ(player::level::currentOpponent(), nullptr);
    EXPECT_FALSE(player::level::outcomeDecided());
    player::level::openLevelFail(0); // nobody to call: a debug line, nothing else
    player::level::nextCheckpoint(0);
}

} // namespace
