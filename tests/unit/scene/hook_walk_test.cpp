// The frame loop's hook walks: who runs in a walk when hooks enable, disable, show, hide, destroy
// or add behaviours while it is under way.
#include "support/fixture.h"

#include <functional>

using namespace hb;

namespace {

// Records its label (with ":fixed" or ":late" for those hooks) for every per-frame hook call; the
// first call of the hook named by ACTON runs ACT once.
struct Actor : Behaviour {
    static inline std::vector<std::string>* log = nullptr;
    std::string label;
    const char* actOn = "update";
    std::function<void()> act;

    void run(const char* hook) {
        if (log) log->push_back(label + (std::string_view(hook) == "update" ? "" : std::string(":") + hook));
        if (act && std::string_view(hook) == actOn) {
            auto f = std::move(act);
            act = nullptr;
            f();
        }
    }
    void fixedUpdate() override { run("fixed"); }
    void update() override { run("update"); }
    void lateUpdate() override { run("late"); }
};

// Overrides lateUpdate only: its first update and fixedUpdate calls take it off those walks.
struct LateOnly : Behaviour {
    std::string label;
    void lateUpdate() override {
        if (Actor::log) Actor::log->push_back(label + ":late");
    }
};

// Three objects a, b, c (registered in that order), c below a parent P, each with an Actor.
struct Cast {
    Engine& engine;
    SceneObject* p = nullptr;
    Actor* a = nullptr;
    Actor* b = nullptr;
    Actor* c = nullptr;

    Actor* make(const char* name, SceneObject* parent = nullptr) {
        auto* x = engine.createObject(name, parent)->addComponent<Actor>();
        x->label = name;
        return x;
    }
};

struct WalkCase {
    const char* name;
    std::function<void(Cast&)> before; // between frame 1 (everyone started) and frame 2
    std::function<void(Cast&)> during; // installs the actions that run in frame 2
    std::vector<std::string> frame2;   // update calls of frame 2, in order
    std::vector<std::string> frame3;
};

// A fresh engine per case; frames one fixed step long, so every frame has one fixed walk.
class HookWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogToStderr(false);
        Actor::log = &calls;
    }
    void TearDown() override {
        Actor::log = nullptr;
        setLogToStderr(true);
    }
    void tick(Engine& e) {
        calls.clear();
        e.tick(e.clock().fixedDeltaTime);
    }
    // One frame's update calls.
    std::vector<std::string> frame(Engine& e) {
        tick(e);
        std::vector<std::string> out;
        for (auto& s : calls)
            if (s.find(':') == std::string::npos) out.push_back(s);
        return out;
    }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(HookWalkTest, ChangesDuringAWalkAffectOnlyTheSlotsStillAhead) {
    const WalkCase cases[] = {
        {"an earlier update enables a later behaviour: it runs this walk",
         [](Cast& k) { k.c->setEnabled(false); },
         [](Cast& k) { k.a->act = [&k] { k.c->setEnabled(true); }; },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"a later update enables an earlier behaviour: it waits for the next walk",
         [](Cast& k) { k.a->setEnabled(false); },
         [](Cast& k) { k.c->act = [&k] { k.a->setEnabled(true); }; },
         {"b", "c"},
         {"a", "b", "c"}},
        {"an earlier update disables a later behaviour",
         nullptr,
         [](Cast& k) { k.a->act = [&k] { k.c->setEnabled(false); }; },
         {"a", "b"},
         {"a", "b"}},
        {"an earlier update destroys a later behaviour",
         nullptr,
         [](Cast& k) { k.a->act = [&k] { k.engine.destroy(k.b); }; },
         {"a", "c"},
         {"a", "c"}},
        {"an earlier update destroys a later object",
         nullptr,
         [](Cast& k) { k.a->act = [&k] { k.engine.destroy(&k.b->object()); }; },
         {"a", "b", "c"},
         {"a", "c"}},
        {"an earlier update shows a later behaviour's parent: it runs this walk",
         [](Cast& k) { k.p->setActive(false); },
         [](Cast& k) { k.a->act = [&k] { k.p->setActive(true); }; },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"an earlier update hides a later behaviour's parent",
         nullptr,
         [](Cast& k) { k.a->act = [&k] { k.p->setActive(false); }; },
         {"a", "b"},
         {"a", "b"}},
        {"a hidden object shown and hidden again between walks stays out",
         [](Cast& k) {
             k.b->object().setActive(false);
             k.b->object().setActive(true);
             k.b->object().setActive(false);
         },
         nullptr,
         {"a", "c"},
         {"a", "c"}},
        {"an update hides and shows a later object in one go: it still runs",
         nullptr,
         [](Cast& k) {
             k.a->act = [&k] {
                 k.b->object().setActive(false);
                 k.b->object().setActive(true);
             };
         },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"an update disables itself after its call",
         nullptr,
         [](Cast& k) { k.b->act = [&k] { k.b->setEnabled(false); }; },
         {"a", "b", "c"},
         {"a", "c"}},
        {"a behaviour added during the walk waits for its start",
         nullptr,
         [](Cast& k) { k.a->act = [&k] { k.make("d"); }; },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
        {"a behaviour added and shown during the walk still waits for its start",
         [](Cast& k) { k.p->setActive(false); },
         [](Cast& k) {
             k.a->act = [&k] {
                 k.make("d", k.p);
                 k.p->setActive(true);
             };
         },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
        {"a never-started behaviour enabled during the walk waits for its start",
         [](Cast& k) {
             Actor* d = k.make("d");
             d->setEnabled(false);
         },
         [](Cast& k) {
             k.a->act = [&k] { k.engine.findByPath("d")->getComponent<Actor>()->setEnabled(true); };
         },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
        {"a disabled behaviour re-enabled between frames runs again",
         [](Cast& k) {
             k.b->setEnabled(false);
             k.b->setEnabled(true);
         },
         nullptr,
         {"a", "b", "c"},
         {"a", "b", "c"}},
    };
    for (const WalkCase& wc : cases) {
        SCOPED_TRACE(wc.name);
        Engine engine;
        Cast k{engine};
        k.a = k.make("a");
        k.b = k.make("b");
        k.p = engine.createObject("P");
        k.c = k.make("c", k.p);
        EXPECT_EQ(frame(engine), (Calls{"a", "b", "c"}));
        if (wc.before) wc.before(k);
        if (wc.during) wc.during(k);
        EXPECT_EQ(frame(engine), wc.frame2);
        EXPECT_EQ(frame(engine), wc.frame3);
    }
}

TEST_F(HookWalkTest, EachHookHasItsOwnWalkAndAnIdleHookLeavesOnlyItsOwn) {
    Engine engine;
    auto* a = engine.createObject("a")->addComponent<Actor>();
    a->label = "a";
    auto* l = engine.createObject("l")->addComponent<LateOnly>();
    l->label = "l";
    auto* c = engine.createObject("c")->addComponent<Actor>();
    c->label = "c";
    frame(engine);
    // Enabled from a fixed step: it runs in that step's walk, then update and late update.
    c->setEnabled(false);
    a->actOn = "fixed";
    a->act = [&] { c->setEnabled(true); };
    tick(engine);
    EXPECT_EQ(calls, (Calls{"a:fixed", "c:fixed", "a", "c", "a:late", "l:late", "c:late"}));
    // Shown again from a late update: the late-only behaviour ahead of it runs in that walk.
    l->object().setActive(false);
    a->actOn = "late";
    a->act = [&] { l->object().setActive(true); };
    tick(engine);
    EXPECT_EQ(calls, (Calls{"a:fixed", "c:fixed", "a", "c", "a:late", "l:late", "c:late"}));
}

TEST_F(HookWalkTest, ALevelsWorthOfObjectsShownAtOnceAllRunAndHiddenOnesStop) {
    // Many hidden objects shown mid-walk from the first behaviour's update, then hidden again.
    Engine engine;
    auto* first = engine.createObject("first")->addComponent<Actor>();
    first->label = "first";
    SceneObject* level = engine.createObject("Level");
    Calls all{"first"};
    for (int i = 0; i < 50; ++i) {
        const std::string n = "x" + std::to_string(i);
        engine.createObject(n, level)->addComponent<Actor>()->label = n;
        all.push_back(n);
    }
    EXPECT_EQ(frame(engine), all);
    level->setActive(false);
    EXPECT_EQ(frame(engine), (Calls{"first"}));
    first->act = [&] { level->setActive(true); };
    EXPECT_EQ(frame(engine), all);
    first->act = [&] { level->setActive(false); };
    EXPECT_EQ(frame(engine), (Calls{"first"}));
    EXPECT_EQ(frame(engine), (Calls{"first"}));
}
