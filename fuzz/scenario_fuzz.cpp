// fuzz_scenario: any bytes as a scenario, run against a fresh headless game from its boot scene
// for a few frames, with the input and UI hooks the program gives it.
// Property: no crash, no sanitizer report (a refused script or a failed step is fine).
// A script the parser refuses never reaches an engine: it is read by a runner of its own first,
// so the engine (and its costly UI system) waits untouched for the next input.
#include "support/game_run.h"

#include "engine/content/content.h"
#include "engine/input/input_system.h"
#include "engine/scenario/scenario.h"
#include "engine/ui/ui_system.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kFrames = 6;

hb::ScenarioHooks hooksFor(hb::Engine& engine) {
    hb::InputSystem* input = &engine.module<hb::InputSystem>();
    hb::ScenarioHooks h;
    h.tap = [](hb::SceneObject& o) { return hb::uiTap(o); };
    h.setAxis = [input](const std::string& n, float v) { input->setAxisOverride(n, v); };
    h.clearAxis = [input](const std::string& n) { input->clearAxisOverride(n); };
    h.holdKey = [input](int code, bool on) { input->setKeyHeld(code, on); };
    h.pressKey = [input](int code) { input->pressKey(code); };
    // No screenshot hook: a headless run renders nothing, and a fuzzer must not write files.
    return h;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hbfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    if (!hb::ScenarioRunner().load(script, "fuzz.scenario")) return 0;
    hbfuzz::GameRun run;
    hb::ScenarioRunner& scenario = run.engine().module<hb::ScenarioRunner>();
    if (!scenario.load(script, "fuzz.scenario")) return 0;
    scenario.print = [](const std::string&) {};
    scenario.setHooks(hooksFor(run.engine()));
    if (!run.engine().loadSceneImmediate(hb::buildSettings().scenes.front())) return 0;
    run.frames(kFrames);
    return 0;
}
