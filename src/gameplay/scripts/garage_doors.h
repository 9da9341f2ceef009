// gameplay/scripts/garage_doors: the two garage door triggers that the garage levels' scripts
// (cat levels 4 and 5) lock at start. Each trigger is a scene object carrying a Door; an unset
// trigger is reported with the script's other unset references (script_refs), one without a
// Door is one warning naming it, and the other door still works.
// Depends on player/doors/door, the engine scene.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace gameplay::scripts {

// Sets Locked on the Door of ONE and TWO (WHO's GarageDoorTrigger1 and 2); with REPORT a trigger
// without a Door is a warning (the script's start reports, its later calls stay quiet).
void lockGarageDoors(const hb::Behaviour& who, const hb::Ref<hb::SceneObject>& one,
                     const hb::Ref<hb::SceneObject>& two, bool locked, bool report);

} // namespace gameplay::scripts
