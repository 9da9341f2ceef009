/*
 * Ties the engine to SDL: opens the window, passes its events to input, paces and presents frames,
 * and gives the scenario runner its hooks. The window is shared state that openWindow fills.
 * pumpEvents, present and a windowed startSystems dereference it unchecked, so they need an
 * openWindow that returned true; screenshot and scenarioHooks also work without one.
 */
#include "platform.h"

#include "engine/app/application.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/engine.h"
#include "engine/sdl/sdl_library.h"
#include "engine/ui/ui_system.h"

namespace hb {

struct Platform::State {
    std::unique_ptr<Window> window;
    FramePacer pacer;
};

Platform::Platform() : s_(std::make_unique<State>()) {}

// The renderer holds on to the window through attachWindow, so it must let go before the window is
// destroyed. There may be no engine or renderer by now, hence the null checks.
Platform::~Platform() {
    if (Engine* e = Engine::currentOrNull())
        if (auto* r = e->findModule<Renderer>()) r->detachWindow();
    s_->window.reset();
}

bool Platform::openWindow(const Options& opts, Engine&) {
    WindowConfig cfg;
    cfg.width = opts.width;
    cfg.height = opts.height;
    std::string err;
    Application::setHeadless(false);
    s_->window = Window::open(cfg, &err);
    if (!s_->window) {
        logInfo("No window: {}", err);
        return false;
    }
    // The window loaded the library; controllers come with a window, never in a headless run.
    const SdlApi* sdl = sdlLibraryIfLoaded();
    // A failure here is only logged: the window is already open, so the run goes on without
    // controllers.
    if (sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) logInfo("No game controllers: {}", sdl->GetError());
    return true;
}

void Platform::startSystems(Engine& engine, bool windowed) {
    // Modules are made here, outside any frame hook.
    engine.module<InputSystem>();
    engine.module<UiSystem>();
    engine.module<AudioSystem>().start(!windowed);
    if (windowed) engine.module<Renderer>().attachWindow(*s_->window);
}

bool Platform::pumpEvents(Engine& engine) {
    InputSystem& input = engine.module<InputSystem>();
    // Input sees each event before the foreground state changes. SDL_Event is a union, so e.window
    // is read only after the type check.
    return s_->window->pollEvents([&](const SDL_Event& e) {
        input.feedSdlEvent(e);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            Application::notifyForeground(false);
        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            Application::notifyForeground(true);
        else if (e.type == SDL_APP_WILLENTERBACKGROUND)
            Application::notifyForeground(false);
        else if (e.type == SDL_APP_DIDENTERFOREGROUND)
            Application::notifyForeground(true);
    });
}

float Platform::frameTime() {
    return s_->pacer.frameTime();
}

void Platform::present() {
    // Swap before waiting, so the finished frame is not held back by the pacing delay.
    s_->window->swap();
    s_->pacer.wait(*s_->window);
}

bool Platform::screenshot(const std::string& path) {
    Engine* e = Engine::currentOrNull();
    Renderer* r = e ? e->findModule<Renderer>() : nullptr;
    return r && r->hasWindow() && r->screenshot(path);
}

ScenarioHooks Platform::scenarioHooks(Engine& engine) {
    ScenarioHooks h;
    // The hooks keep this raw pointer, and the screenshot hook keeps this Platform, so neither may
    // go away while the hooks are in use.
    InputSystem* input = &engine.module<InputSystem>();
    engine.module<UiSystem>();
    h.tap = [](SceneObject& o) { return uiTap(o); };
    h.setAxis = [input](const std::string& n, float v) { input->setAxisOverride(n, v); };
    h.clearAxis = [input](const std::string& n) { input->clearAxisOverride(n); };
    h.holdKey = [input](int code, bool on) { input->setKeyHeld(code, on); };
    h.pressKey = [input](int code) { input->pressKey(code); };
    h.screenshot = [this](const std::string& path) { return screenshot(path); };
    return h;
}

} // namespace hb
