// player/level_calls: what the character reports to the screen above it — the level controller
// (the character died). That screen installs the hook when it wakes and clears it when it goes,
// so the player library calls up without knowing it and the arrows stay one way. A hook whose screen is gone
// reads as not installed. Firing a hook that nobody installed does nothing and says so in one info line
// (engine/scene/screen_hook.h).
//
//   player::levelHooks().characterDied.install(this, [this] { DisactiveControlls(); });
//   ...
//   player::levelHooks().characterDied.clear(this); // in onDestroy
//
// Main thread only. Depends on the scene core.
#pragma once

#include "engine/scene/screen_hook.h"

namespace player {

// The engine's up-call hook, under the name the character's callers know.
using LevelHook = hb::ScreenHook;

struct LevelHooks {
    // The character died: the level takes its controls away and plays the fail cut-scene.
    LevelHook characterDied{"the character's death"};
};

LevelHooks& levelHooks();

} // namespace player
