// player/level_calls: the few calls the character makes into the level screens (the level
// controller "GameplayHandler" and the first-run tutorial "TutorialHandler"). They go through
// the type registry by those registered names, so the player library needs none of their
// headers: those screens hold references to the character, and the arrows stay one way.
// A missing screen or method logs a warning and does nothing. Depends on the scene core.
#pragma once

#include "engine/scene/registry.h"

#include <string_view>

namespace player {

// Calls METHOD on the live "GameplayHandler" (its registered instance). False when there is none.
bool callGameplayHandler(std::string_view method, const hb::MethodArg& arg = hb::MethodArg::none());
// Calls METHOD on the live "TutorialHandler". False when there is none.
bool callTutorialHandler(std::string_view method);

} // namespace player
