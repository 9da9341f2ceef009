// player/controls_gate: whether the player's controls are live this frame. Every reader of the
// character's and the camera's input (MovementController, the camera rigs) asks here first, so
// taking the controls away stops every path at once: keyboard, mouse look, gamepad, on-screen
// controls and scripted input alike. While the controls are off the stick reads released, the
// run and jump keys read up and the look drag reads 0.
//
// The screen that owns the controls decides: the level installs a gate (its control canvas is
// shown and enabled); with no gate installed, or once the screen that installed it is gone, the
// controls are live. The gate is asked on the main thread only. Depends on nothing.
#pragma once

#include <functional>

namespace player {

// True while the controls are live. An empty function removes the gate.
using ControlsGate = std::function<bool()>;
void setControlsGate(ControlsGate gate);
bool controlsLive();

} // namespace player
