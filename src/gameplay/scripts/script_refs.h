// gameplay/scripts/script_refs: the check every level script runs when it starts — each scene
// reference it relies on is set, or one warning names the script's object and the field, and
// the script carries on without that part (the level stays playable).
//
//   gameplay::warnUnsetRefs(*this, {{"Cage", Cage.isValid()}});
//
// Depends on the engine scene core.
#pragma once

#include "engine/scene/behaviour.h"

#include <initializer_list>
#include <string_view>
#include <utility>

namespace gameplay {

using RefCheck = std::pair<std::string_view, bool>; // field name, set

// One warning naming SCRIPT's object and every unset field; true when all are set.
bool warnUnsetRefs(const hb::Behaviour& script, std::initializer_list<RefCheck> refs);

} // namespace gameplay
