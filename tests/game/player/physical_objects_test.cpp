// Objects that move and break on their own rigid bodies: the wooden box launched through the
// window, breakables that shatter in a drop zone, loose bodies the character pushes, the cake
// that lands on the ground. Task steps are read from the gameplay fixture's controller.
#include "player/interaction_fixture.h"

#include "player/objects/physical.h"

namespace {

using playertest::InteractionTest;

// Helpers for tests that swap an intact object for a broken one: a template to copy from, and a
// search that finds the copy in the scene.
class PhysicalObjects : public InteractionTest {
protected:
    // A hidden template of a broken window: three panes that are rigid bodies of their own.
    hb::SceneObject* brokenWindowTemplate() {
        // The panes stand at x = -0.4, 0 and 0.4 and are 0.35 wide, which leaves gaps of 0.05 so
        // that they don't start out overlapping and push each other apart. The template is hidden
        // once complete, so its own panes don't fall.
        hb::SceneObject* t = engine->createObject("BrokenWindow");
        for (int k = 0; k < 3; ++k) {
            hb::SceneObject* pane = engine->createObject("Pane", t);
            pane->transform.localPosition = {float(k) * 0.4f - 0.4f, 0, 0};
            pane->addComponent<hb::BoxCollider>()->size = {0.35f, 0.8f, 0.02f};
            pane->addComponent<hb::Rigidbody>()->mass = 0.3f;
        }
        t->setActive(false);
        return t;
    }
    // A copy is recognised by having the template's name without being the template itself. The
    // last match among the scene's roots wins, which is the newest as long as roots stay in
    // creation order; null means no copy was made.
    static hb::SceneObject* newestCopy(hb::Engine& e, const hb::SceneObject* templ) {
        hb::SceneObject* found = nullptr;
        for (const auto& o : e.activeScene().roots())
            if (o.get() != templ && o->name == templ->name) found = o.get();
        return found;
    }
};

// The box must first come to rest, as it turns kinematic 1 s after starting; the interaction then
// frees it and launches it along +z at the window 4 m away.
TEST_F(PhysicalObjects, ALaunchedBoxShattersTheWindowAndItsPanesFall) {
    floor();
    levelScreens();
    hb::Rigidbody* boxBody = body("Box", {0, 0.26f, 0}, {0.5f, 0.5f, 0.5f}, 1);
    // The trigger is wider than the box and is parented to it, so it travels along when the box is
    // launched.
    box("Reach", {0, 0.5f, 0}, {1.5f, 1, 1.5f}, "Default", true)->setParent(&boxBody->object());
    auto* wooden = boxBody->object().addComponent<WoodenBox>();
    hb::SceneObject* window = box("Window", {0, 1.6f, 4}, {2, 1.2f, 0.1f}, "Default");
    window->setTag("SingleWindow");
    hb::SceneObject* broken = brokenWindowTemplate();
    wooden->brokenWindow = broken;
    wooden->brokenWindowpos = window;
    runSeconds(1.2);
    EXPECT_TRUE(boxBody->isKinematic) << "the box rests kinematic 1 s after it starts";

    const int task = gh->CurrentCheckPoint;
    wooden->OnInteract();
    EXPECT_FALSE(boxBody->isKinematic);
    EXPECT_EQ(gh->CurrentCheckPoint, task + 1) << "the launch is a task step";
    runSeconds(1.0);
    EXPECT_FALSE(window->activeSelf()) << "the intact window is hidden";
    hb::SceneObject* shards = newestCopy(*engine, broken);
    ASSERT_NE(shards, nullptr) << "the broken window was put in its place";
    // The copy must take the window's own position, not the template's, which was left where it
    // was created.
    EXPECT_NEAR(glm::length(shards->transform.position() - window->transform.position()), 0, 1e-4);
    runSeconds(0.5);
    for (size_t k = 0; k < shards->childCount(); ++k)
        EXPECT_LT(shards->child(k)->transform.position().y, 0.5f) << "pane " << k << " fell from 1.6 m";
    EXPECT_GT(boxBody->object().transform.position().z, 4) << "the box went through";
}

// The vase falls onto a thin zone tagged DropZone. With UpdateCheckPoint set, the first shatter
// also decides the level.
TEST_F(PhysicalObjects, ABreakableShattersInADropZoneAndEndsTheLevelOnce) {
    floor();
    levelScreens();
    hb::SceneObject* zone = box("Zone", {0, 0.05f, 0}, {2, 0.1f, 2}, "Ground");
    zone->setTag("DropZone");
    hb::Rigidbody* vase = body("Vase", {0, 1.0f, 0}, {0.2f, 0.3f, 0.2f}, 0.5f);
    auto* breakable = vase->object().addComponent<Breakables>();
    breakable->UpdateCheckPoint = true;
    hb::SceneObject* shards = engine->createObject("Shards");
    shards->setActive(false);
    breakable->BreakMeshPrefab = shards;
    runSeconds(1);
    EXPECT_FALSE(vase->object().activeSelf()) << "shattered: the whole vase is hidden";
    ASSERT_TRUE(breakable->DummyBreakMesh.isValid());
    EXPECT_TRUE(breakable->DummyBreakMesh->activeSelf());
    EXPECT_EQ(breakable->i, 1);
    EXPECT_TRUE(gh->LevelCompleteOrFail) << "the first shatter plays the end cut-scene";

    // Shattering hides the vase but does not destroy it, so the same object can be lifted, shown
    // again and dropped a second time.
    vase->object().transform.setPosition({0, 1.0f, 0});
    vase->object().setActive(true);
    runSeconds(1);
    EXPECT_EQ(breakable->i, 2) << "a second shatter counts, the outcome stays decided";
}

// The crate stands in the cat's path with its near face at z = 0.9. In 1.2 s the cat walks up to
// 2.4 m, enough to reach the crate and drive it past 1.6.
TEST_F(PhysicalObjects, TheCharacterPushesLooseBodiesOnTheGroundPlaneAndNotKinematicOnes) {
    floor();
    playertest::Cat c = cat();
    auto* pusher = c.object->addComponent<PushObject>();
    hb::Rigidbody* crate = body("Crate", {0, 0.3f, 1.2f}, {0.6f, 0.6f, 0.6f}, 2);
    hb::Rigidbody* pillar = body("Pillar", {1.5f, 0.3f, 1.2f}, {0.6f, 0.6f, 0.6f}, 2);
    pillar->isKinematic = true;
    frames(2);
    axis("Vertical", 1);
    runSeconds(1.2);
    axis("Vertical", 0);
    EXPECT_GT(crate->object().transform.position().z, 1.6f) << "the crate moved on ahead";
    // The push follows the walking direction, +z, so the crate should hardly drift sideways.
    EXPECT_NEAR(crate->object().transform.position().x, 0, 0.05f);
    EXPECT_LT(crate->velocity().y, pusher->PushStrength * 0.1f) << "a push gives no lift";
    EXPECT_NEAR(pillar->object().transform.position().z, 1.2f, 1e-3) << "kinematic bodies stay";
}

// The first landing advances the task and also takes the Cake tag away.
TEST_F(PhysicalObjects, ACakeThatLandsTwiceAdvancesItsTaskOnce) {
    floor();
    levelScreens();
    hb::Rigidbody* cake = body("Cake", {0, 1.0f, 0}, {0.3f, 0.15f, 0.3f}, 1);
    cake->object().setTag("Cake");
    cake->object().addComponent<Cake>();
    const int task = gh->CurrentCheckPoint;
    runSeconds(1);
    EXPECT_EQ(gh->CurrentCheckPoint, task + 1);
    EXPECT_EQ(cake->object().tag(), "Untagged");
    // The cake is lifted without restoring its tag, so it lands again as an untagged object and
    // the task count must stay where it was.
    cake->object().transform.setPosition({0, 1.0f, 0});
    runSeconds(1);
    EXPECT_EQ(gh->CurrentCheckPoint, task + 1) << "the second landing counts for nothing";
}

} // namespace
