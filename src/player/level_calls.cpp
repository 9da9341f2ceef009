/*
 * Holds the one shared LevelHooks, built on the first call.
 */
#include "player/level_calls.h"

namespace player {

LevelHooks& levelHooks() {
    static LevelHooks hooks;
    return hooks;
}

} // namespace player
