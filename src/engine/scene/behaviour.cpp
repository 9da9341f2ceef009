/*
 * Keeps a behaviour's enabled flag in step with its onEnable and onDisable hooks, and answers
 * questions about its object and type. Delayed calls and routines are not stored here: they go to
 * the current engine's scheduler with this behaviour as owner.
 */
#include "engine/scene/behaviour.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace hb {

Behaviour::~Behaviour() = default;

Transform& Behaviour::transform() const {
    return object_->transform;
}

const std::string& Behaviour::name() const {
    return object_->name;
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy();
}

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Comes before the hierarchy check, so a listed behaviour reports the change even while its
    // object is hidden.
    if (slot_ != UINT32_MAX) Engine::current().hookStateChanged(*this, on);
    if (!object_ || object_->staged_ || !object_->activeInHierarchy() || destroyRequested_) return;
    if (on && !enabledCalled_) {
        // Set before the hook runs, so an onEnable that calls setEnabled(false) still gets its
        // onDisable.
        enabledCalled_ = true;
        onEnable();
        Engine::current().queueStart(this);
    } else if (!on && enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

const TypeInfo* Behaviour::typeInfo() const {
    const TypeRegistry& r = TypeRegistry::get();
    const uint64_t now = r.generation();
    // A null result is cached too: a class not found at generation 5 is looked up again only once
    // the generation differs, say 6.
    if (typeCache_.generation != now) {
        typeCache_.info = r.find(std::type_index(typeid(*this)));
        typeCache_.generation = now;
    }
    return typeCache_.info;
}

void Behaviour::invoke(std::string_view method, float delay) {
    Engine::current().scheduler().invoke(*this, method, delay);
}

void Behaviour::invokeRepeating(std::string_view method, float delay, float repeat) {
    Engine::current().scheduler().invoke(*this, method, delay, repeat);
}

void Behaviour::cancelInvoke(std::string_view method) {
    Engine::current().scheduler().cancel(*this, method);
}

void Behaviour::cancelInvoke() {
    Engine::current().scheduler().cancel(*this, {});
}

bool Behaviour::isInvoking(std::string_view method) const {
    return Engine::current().scheduler().isInvoking(*this, method);
}

RoutineId Behaviour::startRoutine(Routine r) {
    // Also covers a behaviour without an object, hence the "?" in the warning; callers get id 0.
    if (!isActiveAndEnabled()) {
        logWarning("Routine not started: '{}' is inactive", object_ ? object_->name : std::string("?"));
        return 0;
    }
    return Engine::current().scheduler().start(*this, std::move(r));
}

void Behaviour::stopRoutine(RoutineId id) {
    Engine::current().scheduler().stop(id);
}

void Behaviour::stopAllRoutines() {
    Engine::current().scheduler().stopAll(*this);
}

} // namespace hb
