// gameplay/scripts/garage_doors: the two garage door triggers that the garage levels' scripts
// (cat levels 4 and 5) lock at start. Each trigger is a scene object carrying a Door; an unset
// trigger, or one without a Door, is one warning naming the script and the field, and the other
// door still works.
// Depends on player/doors/door, the engine scene.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace gameplay::scripts {

// Sets Locked on the Door of ONE and TWO (WHO's GarageDoorTrigger1 and 2); with REPORT a missing
// one is a warning (the script's start reports, its later calls stay quiet).
void lockGarageDoors(const hb::Behaviour& who, const hb::Ref<hb::SceneObject>& one,
                     const hb::Ref<hb::SceneObject>& two, bool locked, bool report);
// One warning when REF is unset: "<type> on '<object>': <field> is not set; <what>".
bool warnIfUnset(const hb::Behaviour& who, const hb::Ref<hb::SceneObject>& ref, const char* field,
                 const char* what);

} // namespace gameplay::scripts
