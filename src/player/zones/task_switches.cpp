/*
 * Hides, removes or shows an object when a spot is used and, if content asks for it, advances the
 * level's task. Delay is passed on, not waited for here, so OnInteract returns at once in both
 * classes.
 */
#include "player/zones/task_switches.h"

#include "player/interaction/level_link.h"

#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

// Disactive ---------------------------------------------------------------------------------------

void Disactive::start() {
    player::warnIfNoTrigger(*this);
}

void Disactive::OnInteract() {
    // With Destroy set and a Delay of 3 the object is still there for three seconds; without this
    // guard a second use in that time would advance the task twice.
    if (!fired_.first()) return;
    if (Destroy)
        hb::destroy(&object(), Delay);
    else
        object().setActive(false);
    if (!CheckPointUpdate) return;
    // Inside this class free is the member, not the C library function. Leaving it unset in level
    // 14 does not stop the task from advancing.
    if (player::level::levelSelected() == kFreeLevel && free) free->setActive(true);
    player::level::nextCheckpoint(Delay);
}

HB_TYPE(Disactive) {
    t.field("CheckPointUpdate", &Disactive::CheckPointUpdate);
    t.field("Destroy", &Disactive::Destroy);
    t.field("Delay", &Disactive::Delay);
    t.field("free", &Disactive::free);
    t.method("OnInteract", &Disactive::OnInteract);
}

// ObjectActive ------------------------------------------------------------------------------------

void ObjectActive::start() {
    player::warnIfNoTrigger(*this);
}

void ObjectActive::OnInteract() {
    if (ObjectToActive) ObjectToActive->setActive(true);
    if (UpdateCheckPoint) player::level::nextCheckpoint(Delay);
}

HB_TYPE(ObjectActive) {
    t.field("ObjectToActive", &ObjectActive::ObjectToActive);
    t.field("UpdateCheckPoint", &ObjectActive::UpdateCheckPoint);
    t.field("Delay", &ObjectActive::Delay);
    t.method("OnInteract", &ObjectActive::OnInteract);
}
