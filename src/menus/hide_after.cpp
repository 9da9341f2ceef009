/*
 * Each time the object is enabled, starts a coroutine that waits in real time and then deactivates
 * the object.
 */
#include "menus/hide_after.h"

#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/time/routine.h"

namespace {

hb::Routine hideLater(hb::SceneObject* self, float seconds) {
    co_await hb::waitRealSeconds(seconds);
    self->setActive(false);
}

} // namespace

void HideAfter::onEnable() {
    startRoutine(hideLater(&object(), seconds));
}

HB_TYPE(HideAfter) {
    t.field("seconds", &HideAfter::seconds);
}
