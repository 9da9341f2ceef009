// scene/behaviour: the component base class and its lifecycle hooks.
//
// Hook order for one behaviour:
//   awake        when its object is first active in the hierarchy (at scene load, all awakes of
//                the scene run before any start; a behaviour added to an active object wakes at once)
//   onEnable     after awake and whenever it becomes active and enabled again
//   start        once, before its first update, only while active and enabled
//   fixedUpdate  every physics step; update every frame; lateUpdate after all other frame work
//   onDisable    when hidden or disabled; its routines stop there and do not resume
//   onDestroy    when destroyed (end of the frame of the request); delayed calls and routines end
//   onApplicationQuit  once when the game ends, for every live behaviour
// Physics hooks (trigger enter/stay/exit, collision enter, controller hit) come from the physics module.
#pragma once

#include "engine/scene/handle.h"
#include "engine/time/routine.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace hb {

class SceneObject;
class Transform;
class Collider;
struct Collision;
struct ControllerHit;
struct TypeInfo;

class Behaviour : public Entity {
public:
    Behaviour() = default;
    // Copies (template instantiation) take the enabled flag only; lifecycle state starts fresh.
    Behaviour(const Behaviour& o) : Entity(o), enabled_(o.enabled_) {}
    Behaviour& operator=(const Behaviour&) = delete;
    ~Behaviour() override;

    // Hooks. All optional.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The frame loop stops calling a per-frame hook the class does not override: these bodies
    // tell it so. An override should not call them.
    virtual void update() { idleHooks_ |= kIdleUpdate; }
    virtual void lateUpdate() { idleHooks_ |= kIdleLateUpdate; }
    virtual void fixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationQuit() {}
    virtual void onTriggerEnter(Collider&) {}
    // The physics world stops calling onTriggerStay on a behaviour whose class does not override
    // it, the same way; an override should not call it either.
    virtual void onTriggerStay(Collider&) { idleHooks_ |= kIdleTriggerStay; }
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onControllerColliderHit(const ControllerHit&) {}

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool hasStarted() const { return started_; }
    // In the engine's behaviour list and not on its way out: what the engine's finds can return.
    bool isRegisteredAndLive() const { return slot_ != UINT32_MAX && !destroyRequested_; }
    // False once an onTriggerStay call has reached the empty one above.
    bool hearsTriggerStay() const { return !(idleHooks_ & kIdleTriggerStay); }

    // Registered type of this behaviour (nullptr when its class is not registered).
    const TypeInfo* typeInfo() const;

    // Delayed calls by registered method name (without an argument), in scaled seconds. A name
    // that does not resolve is an error line and nothing is scheduled (scene/resolver.h).
    void invoke(std::string_view method, float delaySeconds);
    void invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    // Routines run on this behaviour: they end with it and stop when its object is hidden.
    RoutineId startRoutine(Routine r);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // onEnable ran without a matching onDisable
    bool destroyRequested_ = false;
    uint32_t slot_ = UINT32_MAX; // index in the engine's behaviour list
    // Per-frame hooks found empty (bits below), and the index in each hook's walk list.
    static constexpr uint8_t kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4; // 1 << Engine::Hook
    static constexpr uint8_t kIdleTriggerStay = 8;
    uint8_t idleHooks_ = 0;
    uint32_t hookSlot_[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
    // typeInfo() is asked every frame by scenarios waiting on a type, across every behaviour, so the
    // answer is kept until the registry grows. A copy starts empty: it may be of another class.
    struct TypeCache {
        const TypeInfo* info = nullptr;
        uint64_t generation = 0; // the registry's generation starts at 1, so 0 means "not looked up"
        TypeCache() = default;
        TypeCache(const TypeCache&) {}
        TypeCache& operator=(const TypeCache&) { return *this; }
    };
    mutable TypeCache typeCache_;
};

// The object a behaviour lives on, by its handle.
template <class T>
inline SceneObject* objectOf(const Ref<T>& r) {
    T* t = r.get();
    return t ? &t->object() : nullptr;
}

} // namespace hb
