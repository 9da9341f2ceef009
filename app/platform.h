// The pieces of the run that depend on a display: window, events, presenting, screenshots,
// and the systems the scenario runner feeds. Headless runs use the same object with no window.
#pragma once

#include "engine/scenario/scenario.h"
#include "options.h"

#include <memory>

namespace hb {

class Engine;

class Platform {
public:
    Platform();
    ~Platform();
    // True when a window opened (false without a display or when it fails).
    bool openWindow(const Options& opts, Engine& engine);
    // Creates the modules every run has (input, UI, audio, renderer when windowed).
    void startSystems(Engine& engine, bool windowed);
    // Hands window events to input and UI; false when the window was closed.
    bool pumpEvents(Engine& engine);
    float frameTime();
    void present();
    bool screenshot(const std::string& path);
    ScenarioHooks scenarioHooks(Engine& engine);

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace hb
