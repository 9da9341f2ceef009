/*
 * Runs the game world one frame at a time, holding the active and persistent scenes, the modules,
 * the live behaviours and the clock. A tick advances the clock, starts waiting behaviours, runs
 * the fixed, update and late hooks with the scheduler and tweens, lets modules render, and then
 * handles destroys and scene switches. Destroy and load requests are queued for that last part, so
 * objects outlive the hook that asked; loadSceneImmediate switches at once instead. Behaviours sit
 * in slot lists where removal leaves a null, and the lists are packed when the tick ends.
 */
#include "engine/scene/engine.h"

#include "engine/content/content.h"
#include "engine/content/scene_loader.h"
#include "engine/log/log.h"
#include "engine/scene/registry.h"
#include "engine/scene/resolver.h"

#include <algorithm>
#include <atomic>

namespace hb {
namespace {
Engine* g_current = nullptr;
}

namespace detail {
// These three give 0 when no engine exists, unlike the Time functions below, which go through
// Engine::current() and need a live engine.
double scaledNow() {
    return g_current ? g_current->clock().time : 0;
}
double realNow() {
    return g_current ? g_current->clock().unscaledTime : 0;
}
int64_t frameNow() {
    return g_current ? g_current->clock().frameCount : 0;
}
} // namespace detail

namespace Time {
float deltaTime() {
    return Engine::current().clock().deltaTime;
}
float unscaledDeltaTime() {
    return Engine::current().clock().unscaledDeltaTime;
}
double time() {
    return Engine::current().clock().time;
}
double unscaledTime() {
    return Engine::current().clock().unscaledTime;
}
float timeScale() {
    return Engine::current().clock().timeScale;
}
void setTimeScale(float s) {
    // A negative scale becomes 0, so scaled time can stop but not run backwards. The deltaTime of
    // the running frame was computed when its tick began, so the new scale shows from the next
    // tick.
    Engine::current().clock().timeScale = s < 0 ? 0 : s;
}
float fixedDeltaTime() {
    return Engine::current().clock().fixedDeltaTime;
}
int64_t frameCount() {
    return Engine::current().clock().frameCount;
}
} // namespace Time

Engine::Engine() {
    active_ = std::make_unique<Scene>("Untitled");
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
    // The engine built last becomes the current one.
    g_current = this;
}

Engine::~Engine() {
    // Another engine may have become current since, so teardown hooks that ask for the current
    // engine must be pointed back at this one.
    g_current = this;
    // Objects go first (their hooks may still talk to modules), then the modules.
    for (Scene* s : {active_.get(), persistent_.get()})
        while (!s->roots_.empty())
            destroyNow(s->roots_.back().get());
    // The order matters: the raw pointer lists are emptied before modules_ frees the modules they
    // point to, so a module looked up during teardown is not found through a stale pointer.
    scheduler_.clear();
    tweens_.clear();
    moduleOrder_.clear();
    moduleBySlot_.clear(); // a module's teardown looking another up goes to the map, as it always did
    modules_.clear();
    g_current = nullptr;
}

Engine& Engine::current() {
    return *g_current;
}
Engine* Engine::currentOrNull() {
    return g_current;
}

int Engine::nextModuleSlot() {
    // One counter serves the whole process, so a slot number means the same module type in every
    // engine and no two callers get the same number.
    static std::atomic<int> next{0};
    return next++;
}

void Engine::cacheModule(int slot, Module* m) const {
    // Grows the table to reach the slot and fills the gap with nulls: caching slot 5 in a table of
    // 2 gives 6 entries, with 2 to 4 null.
    if (size_t(slot) >= moduleBySlot_.size()) moduleBySlot_.resize(size_t(slot) + 1, nullptr);
    moduleBySlot_[size_t(slot)] = m;
}

void Engine::addModule(std::type_index t, std::unique_ptr<Module> m) {
    // Taken before the move, since m is null afterwards. modules_ owns the module; moduleOrder_
    // only points at it.
    Module* raw = m.get();
    modules_.emplace(t, std::move(m));
    // Appended now (a hook may be creating it while the modules are being walked); put in
    // order at the start of the next frame.
    moduleOrder_.push_back(raw);
    modulesUnsorted_ = true;
}

// Objects ----------------------------------------------------------------------------------------

SceneObject* Engine::createObject(std::string name, SceneObject* parent) {
    // The children_ or roots_ list takes ownership of the raw pointer below. Parent and scene are
    // set before refreshHierarchy, so code it runs sees the object already in its place. A root
    // has nothing above it that could be inactive, hence true.
    auto* o = new SceneObject();
    o->name = std::move(name);
    if (parent) {
        o->parent_ = parent;
        o->scene_ = parent->scene_;
        parent->children_.emplace_back(o);
        o->refreshHierarchy(parent->activeInHierarchy_);
    } else {
        o->scene_ = active_.get();
        active_->roots_.emplace_back(o);
        o->refreshHierarchy(true);
    }
    return o;
}

// Gives b a slot in the main list and one in the list of each hook it does not leave idle. A set
// bit in idleHooks_ means skip: with the value 5, bits 0 and 2 are set, so of the first three
// lists b joins only list 1. The order of these calls is the order in which hooks run.
void Engine::registerBehaviour(Behaviour* b) {
    b->slot_ = uint32_t(behaviours_.size());
    behaviours_.push_back(b);
    for (int h = 0; h < kHookCount; ++h) {
        if (b->idleHooks_ & uint8_t(1u << h)) continue;
        b->hookSlot_[h] = uint32_t(hookLists_[h].size());
        hookLists_[h].push_back(b);
    }
}

// Slots are set to null instead of erased, because a hook walk may be in progress and holds
// indices into these lists. Each slot is checked to still hold b before it is cleared, so a
// repeated call does not count a null twice.
void Engine::unregisterBehaviour(Behaviour* b) {
    if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
        behaviours_[b->slot_] = nullptr;
        ++nullBehaviours_;
    }
    b->slot_ = UINT32_MAX;
    hookStateChanged(*b, false);
    for (int h = 0; h < kHookCount; ++h) {
        auto& list = hookLists_[h];
        if (b->hookSlot_[h] < list.size() && list[b->hookSlot_[h]] == b) {
            list[b->hookSlot_[h]] = nullptr;
            ++nullHookSlots_[h];
        }
        b->hookSlot_[h] = UINT32_MAX;
    }
}

// Packs the lists by moving live entries down over the nulls, keeping their order: [A, null, B]
// becomes [A, B] and B's slot goes from 2 to 1. The write index cannot pass the read index, so no
// entry is lost. Must not run during a hook walk, whose indices would then point at other
// behaviours; tick calls it last.
void Engine::compactBehaviours() {
    for (int h = 0; h < kHookCount; ++h) {
        if (nullHookSlots_[h] == 0) continue;
        auto& list = hookLists_[h];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r)
            if (Behaviour* b = list[r]) {
                b->hookSlot_[h] = uint32_t(w);
                list[w++] = b;
            }
        list.resize(w);
        nullHookSlots_[h] = 0;
        runnableStale_[h] = true; // the slots moved
    }
    if (nullBehaviours_ == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < behaviours_.size(); ++r)
        if (Behaviour* b = behaviours_[r]) {
            b->slot_ = uint32_t(w);
            behaviours_[w++] = b;
        }
    behaviours_.resize(w);
    nullBehaviours_ = 0;
}

void Engine::rebuildRunnable(Hook h) {
    auto& run = runnable_[h];
    const auto& list = hookLists_[h];
    // Slots are collected in rising order. runHook relies on this when it goes on from the slot
    // after the current one.
    run.clear();
    for (size_t i = 0; i < list.size(); ++i)
        if (const Behaviour* b = list[i]; b && mayRunHooks(*b)) run.push_back(uint32_t(i));
    runnableStale_[h] = false;
}

template <Engine::Hook H>
void Engine::callHookAt(uint32_t slot) {
    auto& list = hookLists_[H];
    // Read from the list at each call, since a hook that ran earlier in the walk may have
    // destroyed this behaviour and left a null, or made it unable to run.
    Behaviour* b = list[slot];
    if (!b || !mayRunHooks(*b)) return;
    if constexpr (H == kFixedUpdate)
        b->fixedUpdate();
    else if constexpr (H == kUpdate)
        b->update();
    else
        b->lateUpdate();
    // Still there (so not freed by its own hook) and found empty: it leaves this walk.
    if (list[slot] == b && (b->idleHooks_ & uint8_t(1u << H))) {
        // Only the hook slot is given up. The behaviour keeps its place in behaviours_ and in its
        // other hook lists.
        list[slot] = nullptr;
        b->hookSlot_[H] = UINT32_MAX;
        ++nullHookSlots_[H];
        runnableStale_[H] = true;
    }
}

template <Engine::Hook H>
void Engine::runHook() {
    // In registration order over the slots filled at the start: hooks may add behaviours (they
    // wait for their start) and destroy others (their slots turn null). Only the slots that could
    // run at the start are visited, each checked again before its call; once a hook lets another
    // behaviour of this list run (enables, shows or starts it), the rest of the walk goes over
    // every slot, so a later one that now runs is not missed.
    const size_t n = hookLists_[H].size();
    if (runnableStale_[H]) rebuildRunnable(H);
    const uint64_t gains = runnableGains_[H];
    const std::vector<uint32_t>& run = runnable_[H];
    const size_t runCount = run.size();
    for (size_t k = 0; k < runCount; ++k) {
        const uint32_t slot = run[k];
        callHookAt<H>(slot);
        if (runnableGains_[H] != gains) {
            // Example: with runnable slots 0, 3 and 5, the hook at 3 enables the behaviour at 4.
            // The walk then tries 4, 5 and the rest up to n. A behaviour enabled at slot 1 is
            // already behind and waits for the next walk.
            for (size_t i = slot + 1; i < n; ++i)
                callHookAt<H>(uint32_t(i));
            return;
        }
    }
}

size_t Engine::behaviourCount() const {
    // Behaviours with a requested destroy still count until they are unregistered.
    return behaviours_.size() - nullBehaviours_;
}

void Engine::queueStart(Behaviour* b) {
    if (!b->started_) pendingStart_.push_back(b);
}

void Engine::runPendingStarts() {
    // A start may queue further starts, for instance by creating objects, so whole batches are
    // swapped out and run until none are left. The limit of 64 rounds keeps behaviours that go on
    // creating others from hanging the frame; what remains stays queued for the next pass.
    for (int round = 0; round < 64 && !pendingStart_.empty(); ++round) {
        std::vector<Ref<Behaviour>> batch;
        batch.swap(pendingStart_);
        for (auto& r : batch) {
            Behaviour* b = r.get();
            // Entries are weak references, so one freed since it was queued gives null. A
            // behaviour that is inactive now is dropped from the queue and needs another
            // queueStart to get its start.
            if (!b || b->started_ || b->destroyRequested_ || !b->isActiveAndEnabled()) continue;
            // Set before start() runs, so queueing the behaviour again from inside its own start
            // has no effect.
            b->started_ = true;
            hookStateChanged(*b, true);
            b->start();
        }
    }
}

// Copies an object with its components and children, without registering or waking anything. The
// table maps each source handle to its copy, for objects and components alike, and comps lists the
// copied components so that instantiate can remap their references once the whole tree exists. The
// caller owns the returned object.
SceneObject* Engine::copySubtree(const SceneObject& src, RemapTable& table,
                                 std::vector<std::pair<Behaviour*, const Behaviour*>>& comps) {
    auto* o = new SceneObject();
    o->staged_ = true;
    o->name = src.name;
    o->tag_ = src.tag_;
    o->layer_ = src.layer_;
    o->activeSelf_ = src.activeSelf_;
    o->transform.localPosition = src.transform.localPosition;
    o->transform.localRotation = src.transform.localRotation;
    o->transform.localScale = src.transform.localScale;
    table.map[RemapTable::key(src.handle())] = o;
    for (auto& c : src.components_) {
        const TypeInfo* ti = c->typeInfo();
        std::unique_ptr<Behaviour> copy;
        // A type's own clone function is preferred. Without one, a new instance is made and each
        // registered field is written to JSON from the source and read into the copy, going up
        // through the base types so that inherited fields are included.
        if (ti && ti->clone) {
            copy = ti->clone(*c);
        } else if (ti && ti->createBehaviour) {
            copy = ti->createBehaviour();
            FieldContext cx;
            for (const TypeInfo* t = ti; t;) {
                for (auto& f : t->fields)
                    f.read(t->fromBehaviour(copy.get()), f.write(t->fromBehaviour(c.get())), cx);
                t = t->baseType();
            }
        } else {
            logWarning("'{}' copy: a component of an unregistered type was left out", src.name);
            continue;
        }
        copy->enabled_ = c->enabled_;
        Behaviour* raw = o->addComponent(std::move(copy));
        table.map[RemapTable::key(c->handle())] = raw;
        comps.emplace_back(raw, c.get());
    }
    for (auto& ch : src.children_) {
        SceneObject* cc = copySubtree(*ch, table, comps);
        cc->parent_ = o;
        o->children_.emplace_back(cc);
    }
    return o;
}

SceneObject* Engine::instantiate(const SceneObject& original, SceneObject* parent) {
    RemapTable table;
    std::vector<std::pair<Behaviour*, const Behaviour*>> comps;
    SceneObject* copy = copySubtree(original, table, comps);
    // Holds the copy while references are remapped, so an exception there frees it. It is released
    // just before the scene or parent takes over.
    std::unique_ptr<SceneObject> owned(copy);
    // Point references inside the copy at the copy.
    for (auto& [to, from] : comps) {
        // This has to follow the full copy: a root component may refer to something in its last
        // child, which has no table entry until that child is copied.
        for (const TypeInfo* t = to->typeInfo(); t;) {
            for (auto& f : t->fields)
                if (f.remap) f.remap(t->fromBehaviour(to), table);
            t = t->baseType();
        }
    }
    // Commit: register and wake.
    std::vector<SceneObject*> stack{copy};
    // The stack takes the last child first: a root with children A and B registers as root, B, A.
    // Hooks run in registration order, so changing this walk changes the order of updates.
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->staged_ = false;
        for (auto& c : o->components_)
            registerBehaviour(c.get());
        for (auto& ch : o->children_)
            stack.push_back(ch.get());
    }
    owned.release();
    Scene* s = parent ? parent->scene_ : active_.get();
    copy->parent_ = parent;
    // The copy must be linked to its scene and parent before refreshHierarchy, since awakes run
    // from there and may look at either.
    copy->setSceneRecursive(s);
    if (parent)
        parent->children_.emplace_back(copy);
    else
        s->roots_.emplace_back(copy);
    copy->refreshHierarchy(parent ? parent->activeInHierarchy_ : true);
    return copy;
}

SceneObject* Engine::instantiateTemplate(const std::string& path, SceneObject* parent) {
    std::string err;
    auto text = readContentFile(path, &err);
    if (!text) {
        logError("{}", err);
        return nullptr;
    }
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("object")) {
        logError("{}: expected an object with an \"object\" member", path);
        return nullptr;
    }
    // The template is loaded as a scene with a single object that names it, so it goes through the
    // same loader as scene files. The parse above only checks the file's shape; its result is not
    // passed on.
    Json scene = {{"objects", Json::array({Json{{"template", path}}})}};
    SceneLoader loader;
    if (!loader.prepare(scene, path) || !loader.build()) {
        logError("{}", loader.error());
        return nullptr;
    }
    auto roots = loader.takeRoots();
    if (roots.empty()) return nullptr;
    SceneObject* o = roots.front().release();
    std::vector<SceneObject*> stack{o};
    // The same commit as in instantiate: clear the staged mark and register the whole tree first,
    // then link and wake it.
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        x->staged_ = false;
        for (auto& c : x->components_)
            registerBehaviour(c.get());
        for (auto& ch : x->children_)
            stack.push_back(ch.get());
    }
    Scene* s = parent ? parent->scene_ : active_.get();
    o->parent_ = parent;
    o->setSceneRecursive(s);
    if (parent)
        parent->children_.emplace_back(o);
    else
        s->roots_.emplace_back(o);
    o->refreshHierarchy(parent ? parent->activeInHierarchy_ : true);
    return o;
}

void Engine::destroy(SceneObject* o, float delay) {
    if (!o) return;
    if (delay > 0) {
        // The due time is in scaled time: a delay of 2.5 asked for at 10 falls due at 12.5, and a
        // time scale of 0 holds it back. The object is not marked yet, so tag lookups still find
        // it until then.
        delayedDestroys_.push_back({clock_.time + delay, o});
        return;
    }
    if (o->destroyRequested_) return;
    o->destroyRequested_ = true;
    destroyQueue_.push_back(o);
}

void Engine::destroy(Behaviour* b) {
    if (!b || b->destroyRequested_) return;
    // The mark keeps a second request out of the queue. The behaviour stops getting frame hooks
    // now, but its onDisable and onDestroy wait for processDestroys.
    b->destroyRequested_ = true;
    hookStateChanged(*b, false);
    destroyBehaviourQueue_.push_back(b);
}

void Engine::dontDestroyOnLoad(SceneObject* o) {
    if (!o) return;
    // Scenes own whole trees through their roots, so the entire tree around the object moves, not
    // just the object. Ownership moves between the two lists and the object keeps its address, so
    // pointers to it stay valid.
    o = o->root();
    if (o->scene_ == persistent_.get()) return;
    Scene* from = o->scene_;
    if (!from) return;
    auto& list = from->roots_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == o) {
            persistent_->roots_.push_back(std::move(*it));
            list.erase(it);
            o->setSceneRecursive(persistent_.get());
            return;
        }
}

void Engine::destroyBehaviourNow(Behaviour* b) {
    SceneObject* o = b->object_;
    if (b->enabledCalled_) {
        // Cleared before the call, so onDisable cannot be run a second time for the same enable.
        b->enabledCalled_ = false;
        b->onDisable();
    }
    if (b->awoken_) b->onDestroy();
    // Scheduler work is stopped after the hooks, so anything they started on this behaviour ends
    // too. Unregistering comes before the erase below, which frees b while the slot lists would
    // still point at it.
    scheduler_.stopAll(*b);
    scheduler_.cancel(*b, {});
    unregisterBehaviour(b);
    auto& list = o->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == b) {
            list.erase(it);
            ++SceneObject::componentsVersion_;
            break;
        }
}

void Engine::destroyNow(SceneObject* o) {
    // Hooks first for the whole subtree (disable, then destroy), then free it.
    std::vector<SceneObject*> all{o};
    // The list grows while it is walked, which puts parents before their children. Indexing is
    // needed because push_back may move the storage.
    for (size_t i = 0; i < all.size(); ++i)
        for (auto& c : all[i]->children_)
            all.push_back(c.get());
    for (SceneObject* x : all) {
        x->destroyRequested_ = true;
        // Walked by index, since onDisable may add a component and so move the vector's storage.
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Behaviour* b = x->components_[i].get();
            b->destroyRequested_ = true;
            hookStateChanged(*b, false);
            if (b->enabledCalled_) {
                b->enabledCalled_ = false;
                b->onDisable();
            }
        }
    }
    // A separate pass, so every onDestroy in the subtree runs after all the onDisable calls and
    // while the other objects still exist.
    for (SceneObject* x : all)
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Behaviour* b = x->components_[i].get();
            if (b->awoken_) b->onDestroy();
        }
    for (SceneObject* x : all) {
        // Modules hear of each object while it and its components are still in memory, so they can
        // drop what they keep about it.
        for (size_t mi = 0; mi < moduleOrder_.size(); ++mi)
            moduleOrder_[mi]->objectDestroyed(*x);
        for (auto& c : x->components_) {
            scheduler_.stopAll(*c);
            unregisterBehaviour(c.get());
        }
    }
    // Unlink from the owner; the unique_ptr frees the subtree.
    std::unique_ptr<SceneObject> dead;
    auto& list = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == o) {
            // Moved out before the erase, so the subtree is freed at the end of the function, when
            // the owner's list is whole again.
            dead = std::move(*it);
            list.erase(it);
            break;
        }
}

void Engine::processDestroys() {
    if (!delayedDestroys_.empty()) {
        // Due objects join the normal queue and are destroyed in the rounds below. The erase then
        // drops entries that were due, and also those whose object was freed some other way.
        for (auto& d : delayedDestroys_)
            if (d.due <= clock_.time)
                if (SceneObject* o = d.object.get()) destroy(o);
        std::erase_if(delayedDestroys_,
                      [&](const DelayedDestroy& d) { return d.due <= clock_.time || !d.object; });
    }
    // Destroy hooks may request more destroys, so the queues are swapped out and processed again,
    // up to 16 rounds; the rest waits for the next call. The references are weak, so an object
    // already freed along with its parent gives null and is skipped.
    for (int round = 0; round < 16 && (!destroyQueue_.empty() || !destroyBehaviourQueue_.empty()); ++round) {
        std::vector<Ref<Behaviour>> bs;
        bs.swap(destroyBehaviourQueue_);
        for (auto& r : bs)
            if (Behaviour* b = r.get()) destroyBehaviourNow(b);
        std::vector<Ref<SceneObject>> os;
        os.swap(destroyQueue_);
        for (auto& r : os)
            if (SceneObject* o = r.get()) destroyNow(o);
    }
}

// Lookup -------------------------------------------------------------------------------------------

namespace {
template <class F>
void walk(const std::vector<std::unique_ptr<SceneObject>>& roots, F&& f) {
    std::vector<SceneObject*> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (f(o)) return;
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
            stack.push_back(it->get());
    }
}
} // namespace

SceneObject* Engine::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    // The active scene is searched first, so its objects win over persistent ones with the same
    // tag.
    for (Scene* s : {active_.get(), persistent_.get()}) {
        walk(s->roots_, [&](SceneObject* o) {
            if (o->activeInHierarchy() && !o->destroyRequested_ && o->compareTag(tag)) found = o;
            return found != nullptr;
        });
        if (found) break;
    }
    return found;
}

void Engine::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    for (Scene* s : {active_.get(), persistent_.get()})
        walk(s->roots_, [&](SceneObject* o) {
            if (o->activeInHierarchy() && !o->destroyRequested_ && o->compareTag(tag)) out.push_back(o);
            return false;
        });
}

SceneObject* Engine::findByPath(std::string_view path) const {
    if (SceneObject* o = active_->find(path)) return o;
    return persistent_->find(path);
}

Behaviour* Engine::findBehaviourByTypeName(std::string_view name, bool includeInactive) const {
    const TypeInfo* want = TypeRegistry::get().find(name);
    if (!want) return nullptr;
    for (Behaviour* b : behaviours_) {
        if (!b || b->destroyRequested_) continue;
        // Only the object's active state is tested here, so a disabled behaviour on an active
        // object is still returned. The first match in registration order wins.
        if (!includeInactive && !b->object().activeInHierarchy()) continue;
        if (const TypeInfo* t = b->typeInfo(); t && t->isA(want)) return b;
    }
    return nullptr;
}

// Scenes -------------------------------------------------------------------------------------------

std::shared_ptr<SceneLoader> Engine::makeLoader(std::string_view name) {
    auto loader = std::make_shared<SceneLoader>();
    if (!loader->prepare(sceneFilePath(name))) return loader;
    return loader;
}

bool Engine::loadScene(std::string_view name) {
    auto canon = canonicalSceneName(name);
    if (!canon) {
        logError("Scene '{}' is not in the build list", name);
        return false;
    }
    // Only the name is kept; tick loads the scene at the end of the frame. A second call before
    // then replaces the first, and true means that the name is known, not that the file loads.
    pendingSceneName_ = *canon;
    return true;
}

std::shared_ptr<AsyncSceneLoad> Engine::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncSceneLoad>();
    op->name_ = std::string(name);
    auto canon = canonicalSceneName(name);
    if (!canon) {
        logError("Scene '{}' is not in the build list", name);
        op->failed_ = true;
        // A failed load is also marked done, so code waiting on done_ does not wait forever. The
        // returned operation is not null even on failure.
        op->done_ = true;
        return op;
    }
    op->name_ = *canon;
    op->loader_ = makeLoader(*canon);
    if (op->loader_->failed()) {
        logError("Scene '{}' failed to load: {}", *canon, op->loader_->error());
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    asyncLoads_.push_back(op);
    return op;
}

// Loads and switches inside the call. On success the old scene's objects are freed before it
// returns, so a caller must not touch them afterwards. On failure the old scene stays as it was.
bool Engine::loadSceneImmediate(std::string_view name) {
    auto canon = canonicalSceneName(name);
    if (!canon) {
        logError("Scene '{}' is not in the build list", name);
        return false;
    }
    auto loader = makeLoader(*canon);
    if (!loader->failed()) loader->build();
    if (loader->failed()) {
        logError("Scene '{}' failed to load: {}", *canon, loader->error());
        return false;
    }
    auto scene = std::make_unique<Scene>(*canon);
    scene->roots_ = loader->takeRoots();
    switchScene(std::move(scene));
    return true;
}

void Engine::stepAsyncLoads() {
    for (auto& op : asyncLoads_) {
        if (op->done_ || op->failed_) continue;
        op->loader_->build(asyncObjectsPerFrame);
        if (op->loader_->failed()) {
            logError("Scene '{}' failed to load: {}", op->name_, op->loader_->error());
            op->failed_ = true;
            op->done_ = true;
            continue;
        }
        // Building fills the first 0.9 of the progress, so a half-built scene shows 0.45. The
        // value 1 is set only after the switch in finishAsyncLoads.
        op->progress_ = 0.9f * op->loader_->progress();
        if (op->loader_->finished()) op->progress_ = 0.9f;
    }
}

void Engine::finishAsyncLoads() {
    for (auto& op : asyncLoads_) {
        if (op->done_ || !op->loader_ || !op->loader_->finished()) continue;
        auto scene = std::make_unique<Scene>(op->name_);
        scene->roots_ = op->loader_->takeRoots();
        op->loader_.reset();
        switchScene(std::move(scene));
        op->progress_ = 1;
        op->done_ = true;
        break; // one scene switch per frame
    }
    // Removes both switched and failed loads. Callers that still hold the shared pointer can go on
    // reading the result.
    std::erase_if(asyncLoads_, [](const std::shared_ptr<AsyncSceneLoad>& op) { return op->done_; });
}

void Engine::switchScene(std::unique_ptr<Scene> next) {
    // The code's calls by name are checked with the first content, so a miss shows at boot.
    static bool namesChecked = false;
    if (!namesChecked) {
        namesChecked = true;
        NamedMember::resolveAll();
    }
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi)
        moduleOrder_[mi]->beforeSceneUnload(*active_);
    // The list is read afresh each time, because destroy hooks may add new roots. The persistent
    // scene is not touched.
    while (!active_->roots_.empty())
        destroyNow(active_->roots_.back().get());
    // Whatever the old scene's hooks created during teardown dies with it too.
    active_ = std::move(next);
    std::vector<SceneObject*> stack;
    for (auto& r : active_->roots_)
        stack.push_back(r.get());
    // Scene pointers are set for the whole tree before any behaviour is registered or woken.
    for (auto& r : active_->roots_)
        r->setSceneRecursive(active_.get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->staged_ = false;
        for (auto& c : o->components_)
            registerBehaviour(c.get());
        for (auto& ch : o->children_)
            stack.push_back(ch.get());
    }
    logInfo("Loaded scene '{}'", active_->name());
    // All awakes (and enables) of the scene now; starts wait for the next frame's start pass.
    // Walk a snapshot: an awake may move its object to the surviving scene or make new roots.
    std::vector<Ref<SceneObject>> roots;
    for (auto& r : active_->roots_)
        roots.emplace_back(r.get());
    // A root that an earlier awake destroyed gives null here, and one that was given a parent is
    // skipped, since passing true is only right for an object without a parent.
    for (auto& r : roots)
        if (SceneObject* o = r.get(); o && !o->parent_) o->refreshHierarchy(true);
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi)
        moduleOrder_[mi]->sceneLoaded(*active_);
}

// Frame --------------------------------------------------------------------------------------------

void Engine::tick(float dt) {
    if (dt < 0) dt = 0;
    Clock& c = clock_;
    c.unscaledDeltaTime = dt;
    // Only the scaled delta is capped. With a cap of 0.1, a dt of 0.5 at scale 2 gives a deltaTime
    // of 0.2, while unscaledDeltaTime stays 0.5.
    c.deltaTime = std::min(dt, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    c.unscaledTime += dt;
    ++c.frameCount;

    if (modulesUnsorted_) {
        // Stable, so modules with equal order keep the order in which they were added.
        std::stable_sort(moduleOrder_.begin(), moduleOrder_.end(),
                         [](Module* a, Module* b) { return a->order() < b->order(); });
        modulesUnsorted_ = false;
    }
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi)
        moduleOrder_[mi]->beginFrame(dt);
    runPendingStarts();

    fixedAccumulator_ += c.deltaTime;
    // With a step of 0.02, an accumulator of 0.05 runs two steps and carries 0.01 over. At most 8
    // steps run in a frame: 0.2 leaves 0.04 after them, more than one step, so the remainder is
    // thrown away.
    for (int steps = 0; fixedAccumulator_ >= c.fixedDeltaTime && steps < 8; ++steps) {
        fixedAccumulator_ -= c.fixedDeltaTime;
        c.fixedTime += c.fixedDeltaTime;
        runHook<kFixedUpdate>();
        for (size_t mi = 0; mi < moduleOrder_.size(); ++mi)
            moduleOrder_[mi]->fixedStep(c.fixedDeltaTime);
    }
    if (fixedAccumulator_ > c.fixedDeltaTime) fixedAccumulator_ = 0; // dropped steps do not pile up

    // A second pass, so behaviours created or enabled during the fixed steps get their start
    // before this frame's update.
    runPendingStarts();
    runHook<kUpdate>();
    scheduler_.run();
    runHook<kLateUpdate>();
    tweens_.update(c.deltaTime, dt);
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi)
        moduleOrder_[mi]->afterLateUpdate(c.deltaTime);
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi)
        moduleOrder_[mi]->render();

    // End of frame.
    stepAsyncLoads();
    // Destroys requested during the frame are carried out before a scene switch.
    processDestroys();
    if (!pendingSceneName_.empty()) {
        // The name is taken and the member emptied before the switch, so a loadScene call from an
        // awake in the new scene is kept for the next frame. A pending load goes ahead of finished
        // async loads, which then wait.
        const std::string name = std::move(pendingSceneName_);
        pendingSceneName_.clear();
        auto loader = makeLoader(name);
        if (!loader->failed()) loader->build();
        if (loader->failed()) {
            logError("Scene '{}' failed to load: {}", name, loader->error());
        } else {
            auto scene = std::make_unique<Scene>(name);
            scene->roots_ = loader->takeRoots();
            switchScene(std::move(scene));
        }
    } else {
        finishAsyncLoads();
    }
    // Runs again so that destroys requested by the new scene's awakes take effect before the frame
    // ends.
    processDestroys();
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi)
        moduleOrder_[mi]->endFrame(dt);
    compactBehaviours();
}

void Engine::runQuitHooks() {
    if (quitHooksRan_) return;
    quitHooksRan_ = true;
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi)
        moduleOrder_[mi]->quitting();
    // The count is fixed first, so behaviours added by a quit hook are not called. Indexing keeps
    // the walk valid if the vector grows.
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = behaviours_[i]; b && !b->destroyRequested_) b->onApplicationQuit();
}

} // namespace hb
