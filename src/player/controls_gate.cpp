/*
 * Keeps a single gate in a function-local static, so installing one replaces whichever was there
 * before.
 */
#include "player/controls_gate.h"

#include <utility>

namespace player {

namespace {
ControlsGate& gate() {
    static ControlsGate g;
    return g;
}
} // namespace

void setControlsGate(ControlsGate g) {
    gate() = std::move(g);
}

bool controlsLive() {
    const ControlsGate& g = gate();
    return !g || g();
}

} // namespace player
