// The animation phase of a frame: cats built from primitives walking on the shipped "cat"
// controller (11 bones each, with a blink shape), plus one cut-scene camera path.
#include "engine/anim/animator.h"
#include "engine/anim/blend_shapes.h"
#include "engine/anim/timeline.h"
#include "engine/content/content.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"

#include <benchmark/benchmark.h>

using namespace hb;

namespace {

// Builds one cat under its own root object: Body, Head, four face parts and five body parts make
// the 11 bones. Velocity 1 feeds the controller's parameter, and the non-zero Blink weight gives
// the blend shape work to do.
SceneObject* makeCat(Engine& e, int i) {
    SceneObject* cat = e.createObject("Cat" + std::to_string(i));
    SceneObject* body = e.createObject("Body", cat);
    SceneObject* head = e.createObject("Head", body);
    for (const char* n : {"EarL", "EarR", "EyeL", "EyeR"})
        e.createObject(n, head);
    for (const char* n : {"Tail", "LegFL", "LegFR", "LegBL", "LegBR"})
        e.createObject(n, body);
    Animator* a = cat->addComponent<Animator>();
    a->setController(loadAnimatorController("cat"));
    a->setFloat("Velocity", 1);
    BlendShapes* b = cat->addComponent<BlendShapes>();
    b->setShapeSet(loadBlendShapeSet("cat_face"));
    b->setBlendShapeWeight("Blink", 50);
    return cat;
}

// The benchmark argument is the number of cats; the camera path is there in every run.
void AnimationPhase(benchmark::State& state) {
    setLogToStderr(false);
    setContentRoot(HB_CONTENT_DIR);
    Engine engine;
    for (int i = 0; i < state.range(0); ++i)
        makeCat(engine, i);
    SceneObject* cam = engine.createObject("CutCamera");
    SceneObject* cut = engine.createObject("Cut");
    // Kept inactive while the timeline gets its wrap mode and tracks, so it goes active with its
    // data complete.
    cut->setActive(false);
    Timeline* t = cut->addComponent<Timeline>();
    t->wrapMode = TimelineWrap::Loop;
    FieldContext cx;
    // Ignores the id: the only reference in the tracks, 0, means the camera.
    cx.objectById = [cam](int64_t) { return cam; };
    readTimelineTracks(*parseJson(R"({"camera": [{"target": {"ref": 0}, "keys": [
        {"time": 0, "position": [0, 2, -5]}, {"time": 2, "position": [4, 2, 0], "rotation": [10, 90, 0]},
        {"time": 4, "position": [0, 3, 5], "rotation": [20, 180, 0]}]}]})")
                            .value,
                       t->tracks, cx);
    cut->setActive(true);
    // Ten untimed frames let first-frame work finish before measuring.
    for (int i = 0; i < 10; ++i)
        engine.tick(1.0f / 60);
    // Each iteration is one whole engine tick. The last key is at 4 s, or 240 ticks, so looping
    // keeps the camera busy in longer runs.
    for (auto _ : state)
        engine.tick(1.0f / 60);
    state.counters["cats"] = double(state.range(0));
    setLogToStderr(true);
}
// Arg(0) measures the tick without cats; subtract it from the 50-cat time and divide by 50 for the
// cost per cat.
BENCHMARK(AnimationPhase)->Arg(0)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
