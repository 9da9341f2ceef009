// scene/screen_hook: a call up the layers. A lower subsystem owns the hook and fires it; the
// screen above installs it when it wakes and clears it when it goes, so the lower library needs
// none of the screen's headers and the arrows stay one way. A hook whose owner is destroyed reads
// as not installed. Firing a hook that nobody installed does nothing and says so in one info line.
//
//   ScreenHook characterDied{"the character's death"};        // owned below
//   characterDied.install(this, [this] { DisactiveControlls(); }); // in the screen's awake
//   characterDied.clear(this);                                     // in its onDestroy
//
// Main thread only. Depends on the scene core.
#pragma once

#include "engine/scene/behaviour.h"

#include <functional>
#include <string>

namespace hb {

class ScreenHook {
public:
    // WHAT names the event in the line said when nobody listens.
    explicit ScreenHook(std::string what) : what_(std::move(what)) {}

    // Replaces any earlier hook. F runs only while OWNER lives.
    void install(const Behaviour* owner, std::function<void()> f);
    // Clears the hook if OWNER installed it (a newer screen's hook stays).
    void clear(const Behaviour* owner);
    bool installed() const { return owner_.get() != nullptr && bool(f_); }
    // Runs the hook; false (and an info line) when none is installed.
    bool fire() const;
    const std::string& what() const { return what_; }

private:
    std::string what_;
    Ref<Behaviour> owner_;
    std::function<void()> f_;
};

} // namespace hb
