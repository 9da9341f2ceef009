// player/zones/once: the "already fired" mark of a spot that works only once. A copy of the spot
// (a template instance) starts unfired, like every other piece of run-time state.
// Depends on nothing.
#pragma once

namespace player {

class Once {
public:
    Once() = default;
    Once(const Once&) {}
    Once& operator=(const Once&) { return *this; }

    // True the first time only.
    bool first() {
        if (done_) return false;
        done_ = true;
        return true;
    }
    bool done() const { return done_; }

private:
    bool done_ = false;
};

} // namespace player
