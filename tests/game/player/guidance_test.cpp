// The path guide on a hand-built navmesh, and the scene effects: the blend-shape pulse, the row
// lit one after another, the held content rectangle and the delayed removal.
#include "opponent/opponent_fixture.h"

#include "player/guidance/destination_finder.h"
#include "player/guidance/scene_effects.h"
#include "player/interaction/level_link.h"

#include "engine/render/mesh_blend_shapes.h"
#include "engine/ui/rect_transform.h"

#include <vector>

namespace {

class GuidanceTest : public opponenttest::OpponentTest {
protected:
    // The manager with a guide template (hidden, with its agent) and the character at FEET
    // facing +Z; the current target at TARGET (or none).
    void guidance(hb::Vec3 feet, const hb::Vec3* targetAt) {
        hb::SceneObject* templ = engine->createObject("GuideTemplate");
        templ->setActive(false);
        auto* agent = templ->addComponent<hb::NavMeshAgent>();
        agent->speed = 3;
        agent->radius = 0.2f;
        templ->addComponent<DestinationFinder>();
        character = engine->createObject("Character");
        character->transform.localPosition = feet;
        manager = engine->createObject("Guidance")->addComponent<DestinationFinderManager>();
        manager->destinationFinderPrefab = templ;
        manager->player = character;
        if (targetAt) {
            target = engine->createObject("Target");
            target->transform.localPosition = *targetAt;
            manager->currentTarget = target;
        }
    }
    DestinationFinder* guideOf(hb::SceneObject* g) {
        return g ? g->getComponent<DestinationFinder>() : nullptr;
    }

    DestinationFinderManager* manager = nullptr;
    hb::SceneObject* character = nullptr;
    hb::SceneObject* target = nullptr;
};

TEST_F(GuidanceTest, AGuideWalksToItsTargetStopsAndVanishesMoreThanFiveSecondsLater) {
    room();
    const hb::Vec3 goal{0, 0, 8};
    guidance({0, 0, 0}, &goal);
    frames(1);
    hb::Ref<hb::SceneObject> guide = manager->spawnGuide();
    ASSERT_TRUE(guide);
    EXPECT_NEAR(guide->transform.position().z, 1.0f, 1e-4) << "one metre in front of the character";
    // A later task does not redirect a guide already out.
    hb::SceneObject* other = engine->createObject("Elsewhere");
    other->transform.localPosition = {8, 0, 0};
    frames(1);
    manager->currentTarget = other;
    double t = 0;
    while (guide && !guideOf(guide.get())->arrived() && t < 10) {
        frames(1);
        t += 1.0 / 60;
    }
    ASSERT_TRUE(guide && guideOf(guide.get())->arrived()) << "reached its target within 10 s";
    EXPECT_EQ(guideOf(guide.get())->targetObject(), target);
    hb::Vec3 d = guide->transform.position() - goal;
    d.y = 0;
    EXPECT_LT(glm::length(d), 1.0f);
    runSeconds(4.9);
    ASSERT_TRUE(guide) << "still there 5 s after arriving";
    const hb::Vec3 stoppedAt = guide->transform.position();
    runSeconds(0.2);
    EXPECT_FALSE(guide) << "gone once more than 5 s have passed";
    EXPECT_LT(glm::length(stoppedAt - goal), 1.2f);
}

TEST_F(GuidanceTest, AGuideOffTheNavmeshOrWithoutATargetVanishesInItsFirstFrame) {
    room();
    const hb::Vec3 goal{0, 0, 8};
    guidance({30, 0, 30}, &goal); // outside the floor
    frames(1);
    hb::Ref<hb::SceneObject> off = manager->spawnGuide();
    frames(2);
    EXPECT_FALSE(off);
    manager->player = engine->createObject("OnTheFloor");
    manager->currentTarget = nullptr;
    hb::Ref<hb::SceneObject> lost = manager->spawnGuide();
    frames(2);
    EXPECT_FALSE(lost);
    EXPECT_EQ(countLog(hb::LogLevel::Warning, "no current target"), 1);
}

// The ring and beam at the task target belong to play, not to a cut-scene's shot: hidden while one
// is on screen and once the level is decided, back as they were in between; a marker its content
// hid stays hidden.
TEST_F(GuidanceTest, TheTargetMarkerIsHiddenWhileACutScenePlaysAndAfterTheOutcome) {
    const hb::Vec3 at{0, 0, 8};
    guidance({0, 0, 0}, &at);
    bool cut = false, decided = false;
    auto& hooks = player::level::screenHooks().controller;
    hooks.install(manager, {.nextCheckpoint = [](float) {},
                            .playEndCutScene = [] {},
                            .outcomeDecided = [&] { return decided; },
                            .cutScenePlaying = [&] { return cut; },
                            .currentOpponent = [] { return nullptr; },
                            .currentPlayer = [] { return nullptr; },
                            .interactionButton = [] { return nullptr; }});
    frames(1);
    EXPECT_TRUE(target->activeSelf()) << "shown during play";
    cut = true; // the start cut-scene
    frames(1);
    EXPECT_FALSE(target->activeSelf());
    cut = false;
    frames(1);
    EXPECT_TRUE(target->activeSelf()) << "back when play starts";
    EXPECT_EQ(manager->hiddenMarker(), nullptr);

    // The next task's marker takes over while the cut-scene plays: the old one is shown again
    // (its task group hides it) and the new one hidden.
    cut = true;
    frames(1);
    hb::SceneObject* next = engine->createObject("NextTarget");
    manager->currentTarget = next;
    frames(1);
    EXPECT_TRUE(target->activeSelf());
    EXPECT_FALSE(next->activeSelf());

    // Won: the end cut-scene runs, then the result; the marker does not come back.
    decided = true;
    cut = false;
    frames(2);
    EXPECT_FALSE(next->activeSelf());

    // A marker its own content hid is left alone.
    decided = false;
    frames(1);
    next->setActive(false);
    cut = true;
    frames(1);
    EXPECT_EQ(manager->hiddenMarker(), nullptr);
    cut = false;
    frames(1);
    EXPECT_FALSE(next->activeSelf());
    hooks.clear(manager);
}

TEST_F(GuidanceTest, ABlendShapeRisesAndFallsInItsStepsThenRests) {
    hb::SceneObject* o = engine->createObject("Pulse");
    auto* shapes = o->addComponent<hb::MeshBlendShapes>();
    auto* h = o->addComponent<BlendShapesHandler>();
    h->Speed = {30};
    std::vector<float> seen;
    for (int i = 0; i < 12; ++i) {
        frames(1);
        const float w = shapes->getBlendShapeWeight(0);
        if (seen.empty() || seen.back() != w) seen.push_back(w);
    }
    EXPECT_EQ(seen, (std::vector<float>{0, 30, 60, 90, 100, 70, 40, 10}));
    // It rests at the last step for 1.5 s (90 frames at 1/60 s), then starts from 0 again.
    int resting = 1;
    while (shapes->getBlendShapeWeight(0) == 10 && resting < 200) {
        frames(1);
        ++resting;
    }
    EXPECT_NEAR(resting, 90, 2);
    EXPECT_EQ(shapes->getBlendShapeWeight(0), 0);
    frames(1);
    EXPECT_EQ(shapes->getBlendShapeWeight(0), 30);
}

TEST_F(GuidanceTest, ALineOfFourLightsObjectsOneToThreeInTurn) {
    hb::SceneObject* row = engine->createObject("Row");
    std::vector<hb::SceneObject*> lights;
    for (int i = 0; i < 4; ++i) {
        lights.push_back(engine->createObject("Light" + std::to_string(i), row));
        lights.back()->setActive(false); // the row starts dark
    }
    row->addComponent<ActiveLineWise>();
    auto lit = [&] {
        std::vector<int> on;
        for (int i = 0; i < 4; ++i)
            if (lights[size_t(i)]->activeSelf()) on.push_back(i);
        return on;
    };
    frames(1);
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(lit(), std::vector<int>{i}) << "round " << round;
            runSeconds(0.3);
        }
    // One object does not cycle.
    hb::SceneObject* single = engine->createObject("Single");
    hb::SceneObject* only = engine->createObject("Only", single);
    single->addComponent<ActiveLineWise>();
    runSeconds(1);
    EXPECT_TRUE(only->activeSelf());
}

TEST_F(GuidanceTest, HeldContentStaysAtItsOriginAndADelayedObjectGoes) {
    auto* content = engine->createObject("Content")->addComponent<hb::RectTransform>();
    engine->createObject("Holder")->addComponent<ResetContent>()->Content = content;
    content->anchoredPosition = {40, -12};
    frames(1);
    EXPECT_EQ(content->anchoredPosition, hb::Vec2(0, 0));
    hb::Ref<hb::SceneObject> gone = engine->createObject("Toast");
    gone->addComponent<DestroyDelay>()->Delay = 3;
    runSeconds(2.9);
    EXPECT_TRUE(gone);
    runSeconds(0.2);
    EXPECT_FALSE(gone);
}

} // namespace
