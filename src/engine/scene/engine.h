// scene/engine: the world of scene objects and the frame loop.
//
// One Engine is current at a time (tests make a fresh one per case). Frame order:
//   modules.beginFrame (input) → fixed steps (fixedUpdate, modules.fixedStep: physics and its
//   events) → pending starts → update → delayed calls and routines → lateUpdate → tweens →
//   modules.afterLateUpdate (animation) → modules.render → end of frame (destroys, scene switch,
//   modules.endFrame).
// Destroys and scene switches wait for the end of the frame, so code after a request still runs.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/module.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/time/clock.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hb {

class SceneLoader;

// Progress of a background scene load. progress() runs 0..0.9 while the scene is built and
// reaches 1 when it replaces the active scene at the end of a frame; then isDone().
class AsyncSceneLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class Engine;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::shared_ptr<SceneLoader> loader_;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull();

    // Objects --------------------------------------------------------------------------------
    // A new empty active object at the root of the active scene (or under PARENT).
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // Copies ORIGINAL with all components; references inside the copy point into the copy.
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    // Copies a template file (content path, e.g. "templates/cat.json").
    SceneObject* instantiateTemplate(const std::string& contentPath, SceneObject* parent = nullptr);
    // Destroyed at the end of this frame, or after DELAY scaled seconds.
    void destroy(SceneObject* o, float delay = 0);
    void destroy(Behaviour* b);
    // Moves the object's root to the persistent scene.
    void dontDestroyOnLoad(SceneObject* o);

    // Lookup across the active and the persistent scene ----------------------------------------
    SceneObject* findWithTag(std::string_view tag) const; // active objects only
    void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    // "Root/Child/..." from a root object of either scene; includes inactive objects.
    SceneObject* findByPath(std::string_view path) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Behaviour* b : behaviours_)
            if (b && !b->destroyRequested_)
                if (T* t = dynamic_cast<T*>(b); t && (includeInactive || b->object().activeInHierarchy()))
                    return t;
        return nullptr;
    }
    template <class T>
    void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (Behaviour* b : behaviours_)
            if (b && !b->destroyRequested_)
                if (T* t = dynamic_cast<T*>(b); t && (includeInactive || b->object().activeInHierarchy()))
                    out.push_back(t);
    }
    // First live behaviour whose registered type is NAME (or derives from it).
    Behaviour* findBehaviourByTypeName(std::string_view name, bool includeInactive = true) const;
    size_t behaviourCount() const;

    // Scenes ---------------------------------------------------------------------------------
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    // Replaces the active scene at the end of this frame. NAME matches the build list ignoring
    // letter case. Returns false (and logs) when no such scene exists.
    bool loadScene(std::string_view name);
    // Builds NAME over the next frames; replaces the active scene once built.
    std::shared_ptr<AsyncSceneLoad> loadSceneAsync(std::string_view name);
    // Loads now, outside the frame (boot and tests). Returns false when the file fails.
    bool loadSceneImmediate(std::string_view name);
    // Objects built per frame by background loads. 400 builds the Gameplay scene with every
    // level (about 2,100 objects, some 5 ms of work a frame) in 6 frames, 100 ms at 60 a second.
    int asyncObjectsPerFrame = 400;

    // Time -----------------------------------------------------------------------------------
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    TweenManager& tweens() { return tweens_; }

    // Modules --------------------------------------------------------------------------------
    // A module is made the first time it is asked for and lives as long as the engine. Each module
    // type gets a small number on its first look-up anywhere, so a look-up is an index into a table
    // (the frame asks for physics, navigation and input dozens of times).
    template <class M>
    M& module() {
        if (Module* m = cachedModule(moduleSlot<M>())) return static_cast<M&>(*m);
        auto it = modules_.find(typeid(M));
        M* found = it != modules_.end() ? static_cast<M*>(it->second.get()) : nullptr;
        if (!found) {
            auto m = std::make_unique<M>();
            found = m.get();
            addModule(typeid(M), std::move(m));
        }
        cacheModule(moduleSlot<M>(), found);
        return *found;
    }
    template <class M>
    M* findModule() const {
        if (Module* m = cachedModule(moduleSlot<M>())) return static_cast<M*>(m);
        auto it = modules_.find(typeid(M));
        if (it == modules_.end()) return nullptr;
        cacheModule(moduleSlot<M>(), it->second.get());
        return static_cast<M*>(it->second.get());
    }

    // Frame ----------------------------------------------------------------------------------
    void tick(float unscaledDt);
    // Ends the run after the current frame (the app's loop checks quitRequested()).
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Calls onApplicationQuit on every live behaviour, once.
    void runQuitHooks();
    bool headless = true;

private:
    friend class SceneObject;
    friend class Behaviour;
    friend class SceneLoader;

    void addModule(std::type_index t, std::unique_ptr<Module> m);
    void registerBehaviour(Behaviour* b);
    void unregisterBehaviour(Behaviour* b);
    void queueStart(Behaviour* b);
    void runPendingStarts();
    void wake(SceneObject& o); // first activation hooks of a subtree
    void destroyNow(SceneObject* o);
    void destroyBehaviourNow(Behaviour* b);
    void processDestroys();
    void switchScene(std::unique_ptr<Scene> next);
    void finishAsyncLoads();
    void stepAsyncLoads();
    std::shared_ptr<SceneLoader> makeLoader(std::string_view name);
    void compactBehaviours();
    // The per-frame hooks, each walked over its own list: the behaviours that may override it.
    enum Hook { kFixedUpdate, kUpdate, kLateUpdate, kHookCount };
    template <Hook H>
    void runHook();
    template <Hook H>
    void callHookAt(uint32_t slot);
    void rebuildRunnable(Hook h);
    // Whether B may run its per-frame hooks this walk: the check every walk makes before a call.
    static bool mayRunHooks(const Behaviour& b) {
        return b.started_ && !b.destroyRequested_ && b.enabled_ && b.object_->activeInHierarchy_;
    }
    // Called wherever B's started/enabled/active/destroyed state changes: its hooks' runnable lists
    // are rebuilt at their next walk, and a walk under way learns (MAYRUN) that a later entry may
    // have to run after all.
    void hookStateChanged(const Behaviour& b, bool mayRun) {
        for (int h = 0; h < kHookCount; ++h)
            if (b.hookSlot_[h] != UINT32_MAX) {
                runnableStale_[h] = true;
                if (mayRun) ++runnableGains_[h];
            }
    }
    SceneObject* copySubtree(const SceneObject& src, RemapTable& table,
                             std::vector<std::pair<Behaviour*, const Behaviour*>>& comps);

    Clock clock_;
    Scheduler scheduler_{clock_};
    TweenManager tweens_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<Behaviour*> behaviours_; // creation order; null slots compacted at frame end
    size_t nullBehaviours_ = 0;
    // Registration order, like behaviours_; a behaviour leaves a list when it is destroyed or its
    // first call shows the hook is not overridden. Null slots compacted at frame end.
    std::vector<Behaviour*> hookLists_[kHookCount];
    size_t nullHookSlots_[kHookCount] = {};
    // Per hook, the slots of hookLists_ whose behaviours could run when last looked at, in order:
    // most of the scene (other levels, closed panels) is inactive, and the walk skips it this way.
    std::vector<uint32_t> runnable_[kHookCount];
    bool runnableStale_[kHookCount] = {true, true, true};
    uint64_t runnableGains_[kHookCount] = {};
    std::vector<Ref<Behaviour>> pendingStart_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Behaviour>> destroyBehaviourQueue_;
    struct DelayedDestroy {
        double due;
        Ref<SceneObject> object;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::string pendingSceneName_;
    std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads_;
    std::unordered_map<std::type_index, std::unique_ptr<Module>> modules_;
    std::vector<Module*> moduleOrder_;
    mutable std::vector<Module*> moduleBySlot_; // by moduleSlot<M>(); null where not looked up yet

    static int nextModuleSlot();
    template <class M>
    static int moduleSlot() {
        static const int slot = nextModuleSlot();
        return slot;
    }
    Module* cachedModule(int slot) const {
        return size_t(slot) < moduleBySlot_.size() ? moduleBySlot_[size_t(slot)] : nullptr;
    }
    void cacheModule(int slot, Module* m) const;
    bool modulesUnsorted_ = false;
    bool quitRequested_ = false;
    bool quitHooksRan_ = false;
    double fixedAccumulator_ = 0;
};

// Shorthands for game code.
inline Engine& engine() {
    return Engine::current();
}
inline void destroy(SceneObject* o, float delay = 0) {
    Engine::current().destroy(o, delay);
}
inline void dontDestroyOnLoad(SceneObject* o) {
    Engine::current().dontDestroyOnLoad(o);
}

} // namespace hb
