#include "gameplay/scripts/garage_doors.h"

#include "player/doors/door.h"

#include "engine/log/log.h"
#include "engine/scene/registry.h"

#include <typeindex>

namespace gameplay::scripts {

namespace {

const char* typeOf(const hb::Behaviour& who) {
    const hb::TypeInfo* t = hb::TypeRegistry::get().find(std::type_index(typeid(who)));
    return t ? t->name.c_str() : "level script";
}

void lockOne(const hb::Behaviour& who, const hb::Ref<hb::SceneObject>& trigger, const char* field,
             bool locked, bool report) {
    if (!trigger) {
        if (report) warnIfUnset(who, trigger, field, "that garage door is left as it is");
        return;
    }
    if (Door* d = trigger->getComponent<Door>())
        d->IsLocked(locked);
    else if (report)
        hb::logWarning("{} on '{}': {} ('{}') has no Door", typeOf(who), who.object().path(), field,
                       trigger->path());
}

} // namespace

bool warnIfUnset(const hb::Behaviour& who, const hb::Ref<hb::SceneObject>& ref, const char* field,
                 const char* what) {
    if (ref) return true;
    hb::logWarning("{} on '{}': {} is not set; {}", typeOf(who), who.object().path(), field, what);
    return false;
}

void lockGarageDoors(const hb::Behaviour& who, const hb::Ref<hb::SceneObject>& one,
                     const hb::Ref<hb::SceneObject>& two, bool locked, bool report) {
    lockOne(who, one, "GarageDoorTrigger1", locked, report);
    lockOne(who, two, "GarageDoorTrigger2", locked, report);
}

} // namespace gameplay::scripts
