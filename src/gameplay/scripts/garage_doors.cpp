/*
 * Applies one lock state to two door triggers independently, so a trigger that is unset or has no
 * Door does not keep the other from being handled. The calling script is passed in only to name it
 * in the warning.
 */
#include "gameplay/scripts/garage_doors.h"

#include "player/doors/door.h"

#include "engine/log/log.h"
#include "engine/scene/registry.h"

namespace gameplay::scripts {

namespace {

void lockOne(const hb::Behaviour& who, const hb::Ref<hb::SceneObject>& trigger, const char* field,
             bool locked, bool report) {
    if (!trigger) return; // reported with the script's unset references
    // The Door is looked up on every call, and without report a missing one is passed over
    // silently.
    if (Door* d = trigger->getComponent<Door>())
        d->IsLocked(locked);
    else if (report)
        hb::logWarning("{} on '{}': {} ('{}') has no Door",
                       who.typeInfo() ? who.typeInfo()->name : "level script", who.object().path(), field,
                       trigger->path());
}

} // namespace

void lockGarageDoors(const hb::Behaviour& who, const hb::Ref<hb::SceneObject>& one,
                     const hb::Ref<hb::SceneObject>& two, bool locked, bool report) {
    lockOne(who, one, "GarageDoorTrigger1", locked, report);
    lockOne(who, two, "GarageDoorTrigger2", locked, report);
}

} // namespace gameplay::scripts
