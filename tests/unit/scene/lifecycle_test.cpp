/*
 * Checks when behaviours are woken, started, updated, disabled, destroyed and told to quit, and
 * what references, lookups and copies see meanwhile. Probe writes entries such as "a:awake" to the
 * fixture's journal, and the hook tests compare that journal whole, by position or by count. Time
 * moves only when a test calls frames, so everything between two calls happens within one gap.
 * Later tests cover references inside copied trees and inline records, and modules created while a
 * frame is running.
 */
#include "support/fixture.h"

#include <algorithm>

using namespace hb;
using hbtest::EngineTest;
using hbtest::Probe;

namespace {
Probe* addProbe(SceneObject* o, std::vector<std::string>&, const char*) {
    return o->addComponent<Probe>();
}
// Gives the first position of S, or -1 when it is absent, so the same call serves checks of order
// and of absence.
int indexOf(const std::vector<std::string>& v, const std::string& s) {
    auto it = std::find(v.begin(), v.end(), s);
    return it == v.end() ? -1 : int(it - v.begin());
}
} // namespace

TEST_F(EngineTest, StartRunsOnceBeforeFirstUpdateAndAddedBehaviourWakesAtOnce) {
    auto& j = journal;
    SceneObject* o = engine.createObject("a");
    Probe* p = addProbe(o, j, "a");
    // Woken at once on an active object; start waits for the frame.
    EXPECT_EQ(j, (std::vector<std::string>{"a:awake", "a:enable"}));
    frames(2);
    // Positions 0 and 1 are the awake and enable entries seen above, so start must come next and
    // the first update right after it.
    EXPECT_EQ(indexOf(j, "a:start"), 2);
    EXPECT_EQ(indexOf(j, "a:update"), 3);
    EXPECT_EQ(std::count(j.begin(), j.end(), "a:start"), 1);
    EXPECT_EQ(p->updates, 2);
}

TEST_F(EngineTest, HiddenObjectNeitherUpdatesNorStartsAndWakesWhenShown) {
    auto& j = journal;
    SceneObject* o = engine.createObject("a");
    // Hidden before the Probe is added; on an active object the awake entry would be written at
    // once.
    o->setActive(false);
    Probe* p = addProbe(o, j, "a");
    frames(3);
    EXPECT_TRUE(j.empty());
    o->setActive(true);
    frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update"}));
    o->setActive(false);
    frames(1);
    EXPECT_EQ(j.back(), "a:disable");
    // Only the one shown frame updated it: the three before and the one after hiding add nothing.
    EXPECT_EQ(p->updates, 1);
}

TEST_F(EngineTest, DestroyTakesEffectAtEndOfFrameAndRefsReadAbsent) {
    auto& j = journal;
    SceneObject* o = engine.createObject("a");
    SceneObject* child = engine.createObject("Child", o);
    addProbe(o, j, "a");
    // The child and the component get references of their own because destroying the parent has to
    // take them along.
    Ref<SceneObject> ref = o, childRef = child;
    Ref<Probe> probeRef = o->getComponent<Probe>();
    frames(1);
    engine.destroy(o);
    // Code after the request still sees the object.
    EXPECT_TRUE(ref);
    EXPECT_EQ(indexOf(j, "a:destroy"), -1);
    // The pending destroy is carried out at the end of this frame, and only then do the references
    // read as absent.
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_GE(indexOf(j, "a:destroy"), indexOf(j, "a:disable"));
}

TEST_F(EngineTest, RefUnsetOrDestroyedIsOneTest) {
    Ref<SceneObject> unset;
    SceneObject* o = engine.createObject("a");
    Ref<SceneObject> gone = o;
    engine.destroy(o);
    frames(1);
    // The slot may be reused by a new object; the old ref must not see it.
    SceneObject* reuse = engine.createObject("b");
    (void)reuse;
    for (const Ref<SceneObject>* r : {&unset, &gone})
        EXPECT_FALSE(*r);
}

TEST_F(EngineTest, DelayedDestroyWaitsScaledSeconds) {
    SceneObject* o = engine.createObject("a");
    Ref<SceneObject> ref = o;
    engine.destroy(o, 0.5f);
    // At sixty frames a second, 29 frames are about 0.483 seconds and 31 about 0.517. Frame 30,
    // right on the half second, is left unchecked so rounding cannot decide the result.
    frames(29);
    EXPECT_TRUE(ref);
    frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(EngineTest, AllAwakesOfALoadedTreeBeforeAnyStart) {
    auto& j = journal;
    SceneObject* root = engine.createObject("Root");
    // Keeping the root hidden holds back every awake until the whole tree is built, as for a tree
    // that is loaded and then shown.
    root->setActive(false);
    for (const char* n : {"x", "y", "z"})
        addProbe(engine.createObject(n, root), j, n);
    root->setActive(true);
    frames(1);
    // The huge first value lets min settle on the earliest start, while lastAwake is simply
    // overwritten by each later awake.
    int lastAwake = 0, firstStart = 1 << 30;
    for (int i = 0; i < int(j.size()); ++i) {
        if (j[i].ends_with(":awake")) lastAwake = i;
        if (j[i].ends_with(":start")) firstStart = std::min(firstStart, i);
    }
    EXPECT_LT(lastAwake, firstStart);
}

TEST_F(EngineTest, QuitHooksRunOnceForEveryLiveBehaviour) {
    auto& j = journal;
    addProbe(engine.createObject("a"), j, "a");
    SceneObject* hidden = engine.createObject("b");
    hidden->setActive(false);
    addProbe(hidden, j, "b");
    engine.runQuitHooks();
    // The second call must add nothing; the counts below would otherwise be 2.
    engine.runQuitHooks();
    EXPECT_EQ(std::count(j.begin(), j.end(), "a:quit"), 1);
    // This behaviour sat on a hidden object from the beginning, yet it is live and still gets its
    // quit call.
    EXPECT_EQ(std::count(j.begin(), j.end(), "b:quit"), 1);
}

TEST_F(EngineTest, LookupByTagAndTypeSeesActiveObjectsOfBothScenes) {
    SceneObject* a = engine.createObject("a");
    a->setTag("Player");
    a->addComponent<Probe>();
    SceneObject* b = engine.createObject("b");
    b->setTag("Player");
    // Moves b to the scene that survives loads, so the lookups below have to search both scenes.
    engine.dontDestroyOnLoad(b);
    SceneObject* c = engine.createObject("C");
    c->setTag("Player");
    c->setActive(false);
    std::vector<SceneObject*> found;
    engine.findAllWithTag("Player", found);
    // Three objects carry the tag, but C is inactive and is left out.
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(engine.findObjectOfType<Probe>(), a->getComponent<Probe>());
    EXPECT_EQ(engine.findByPath("b"), b);
}

TEST_F(EngineTest, TemplateCopyRemapsInnerReferencesAndKeepsOuterOnes) {
    SceneObject* outside = engine.createObject("Outside");
    SceneObject* tpl = engine.createObject("Tpl");
    SceneObject* inner = engine.createObject("Inner", tpl);
    Probe* p = tpl->addComponent<Probe>();
    Probe* q = inner->addComponent<Probe>();
    // Two references stay inside the template, one to an object and one to a component; the third
    // points out of it. Copying must redirect the first two and leave the last alone.
    p->target = inner;
    p->peer = q;
    q->target = outside;
    SceneObject* copy = engine.instantiate(*tpl);
    Probe* cp = copy->getComponent<Probe>();
    SceneObject* cinner = copy->find("Inner");
    ASSERT_NE(cinner, nullptr);
    EXPECT_EQ(cp->target.get(), cinner);
    EXPECT_EQ(cp->peer.get(), cinner->getComponent<Probe>());
    EXPECT_EQ(cinner->getComponent<Probe>()->target.get(), outside);
}

#include "engine/scene/record_codec.h"

namespace {
struct Stage {
    HB_INLINE_RECORD;
    std::vector<std::string> texts;
    Ref<SceneObject> marker;
};
struct Catalogue : Behaviour {
    std::vector<Stage> stages;
};
} // namespace

HB_TYPE(Stage) {
    t.field("texts", &Stage::texts);
    t.field("marker", &Stage::marker);
}
HB_TYPE(Catalogue) {
    t.field("stages", &Catalogue::stages);
}

TEST_F(EngineTest, InlineRecordsReadRefsAndReportUnknownMembers) {
    SceneObject* a = engine.createObject("a");
    FieldContext cx;
    // Only id 5 is known here, so the marker {"ref": 5} becomes object a without a scene file
    // being loaded.
    cx.objectById = [&](int64_t id) { return id == 5 ? a : nullptr; };
    std::vector<Stage> stages;
    ASSERT_TRUE(FieldCodec<std::vector<Stage>>::read(
        Json::parse(R"([{"texts": ["x", "y"], "marker": {"ref": 5}}])"), stages, cx))
        << cx.error;
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0].texts[1], "y");
    EXPECT_EQ(stages[0].marker.get(), a);
    EXPECT_FALSE(FieldCodec<std::vector<Stage>>::read(Json::parse(R"([{"txt": []}])"), stages, cx));
    EXPECT_NE(cx.error.find("no field 'txt'"), std::string::npos) << cx.error;
    // Copies of a catalogue point into the copy.
    SceneObject* root = engine.createObject("root");
    SceneObject* inner = engine.createObject("inner", root);
    auto* c = root->addComponent<Catalogue>();
    // The reference sits in a record inside a list, so copying has to look through both to find
    // and redirect it.
    c->stages.push_back({{"t"}, inner});
    SceneObject* copy = engine.instantiate(*root);
    EXPECT_EQ(copy->getComponent<Catalogue>()->stages[0].marker.get(), copy->find("inner"));
}

namespace {
struct LateModule : Module {
    int ends = 0;
    void endFrame(float) override { ++ends; }
};
// Makes another module from inside its own frame hook, as a first collider or agent may.
struct MakerModule : Module {
    // This adds to the engine's modules while the engine is going through them to call this very
    // hook, so that walk must cope with the set growing.
    void beginFrame(float) override { Engine::current().module<LateModule>(); }
};
} // namespace

TEST_F(EngineTest, AModuleMadeInsideAFrameHookJoinsThatFrameSafely) {
    engine.module<MakerModule>();
    frames(2);
    ASSERT_NE(engine.findModule<LateModule>(), nullptr);
    // The module is made in the first frame's begin hook and still gets that frame's end hook. The
    // second frame finds it again instead of making another, which gives 2.
    EXPECT_EQ(engine.findModule<LateModule>()->ends, 2);
}
