// player/level_calls: what the character reports to the screens above it — the level controller
// (the character died) and the first-run tutorial (its first jump). Those screens install the
// hooks when they wake and clear them when they go, so the player library calls up without
// knowing them and the arrows stay one way. A hook whose screen is gone reads as not installed.
// Firing a hook that nobody installed does nothing and says so in one info line.
//
//   player::levelHooks().characterDied.install(this, [this] { DisactiveControlls(); });
//   ...
//   player::levelHooks().characterDied.clear(this); // in onDestroy
//
// Main thread only. Depends on the scene core.
#pragma once

#include "engine/scene/behaviour.h"

#include <functional>
#include <string>

namespace player {

class LevelHook {
public:
    explicit LevelHook(std::string what) : what_(std::move(what)) {}

    // Replaces any earlier hook. F runs only while OWNER lives.
    void install(const hb::Behaviour* owner, std::function<void()> f);
    // Clears the hook if OWNER installed it (a newer screen's hook stays).
    void clear(const hb::Behaviour* owner);
    bool installed() const { return owner_.get() != nullptr && bool(f_); }
    // Runs the hook; false (and an info line) when none is installed.
    bool fire() const;

private:
    std::string what_;
    hb::Ref<hb::Behaviour> owner_;
    std::function<void()> f_;
};

struct LevelHooks {
    // The character died: the level takes its controls away and plays the fail cut-scene.
    LevelHook characterDied{"the character's death"};
    // The first jump of the main-menu tutorial: the tutorial moves on to its next step.
    LevelHook tutorialFirstJump{"the tutorial's first jump"};
};

LevelHooks& levelHooks();

} // namespace player
