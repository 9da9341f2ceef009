#include "engine/render/window.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/render/gl_api.h"
#include "engine/sdl/sdl_library.h"

#include <algorithm>
#include <thread>
#include <unordered_set>

namespace hb {

namespace {
std::unordered_set<const Window*>& liveWindows() {
    static std::unordered_set<const Window*> s;
    return s;
}
} // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& cfg, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (Application::isHeadless()) return fail("headless run: no window");
    const SdlApi* sdl = sdlLibrary();
    if (!sdl) return fail(std::string("SDL video did not start: ") + kSdlLibraryName + " did not load");
    if (!sdl->WasInit(SDL_INIT_VIDEO) && sdl->InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("SDL video did not start: ") + sdl->GetError());

    sdl->GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    sdl->GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sdl->GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl->GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (cfg.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (cfg.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (cfg.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    std::unique_ptr<Window> w(new Window(*sdl));
    w->window_ = sdl->CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(1, cfg.width), std::max(1, cfg.height), flags);
    if (!w->window_) return fail(std::string("SDL window: ") + sdl->GetError());
    w->context_ = sdl->GL_CreateContext(w->window_);
    if (!w->context_) return fail(std::string("no OpenGL 3.3 core context: ") + sdl->GetError());
    sdl->GL_MakeCurrent(w->window_, w->context_);
    std::string missingGl;
    if (!loadGlApi(*sdl, gl, missingGl)) return fail("the OpenGL driver has no " + missingGl);
    if (glVersion(gl) < 33) return fail("the OpenGL driver offers less than 3.3");
    w->fullscreen_ = cfg.fullscreen;
    liveWindows().insert(w.get());
    w->applyVsync();
    int dw = 0, dh = 0;
    w->drawableSize(dw, dh);
    logInfo("Window: {}x{} pixels, OpenGL {} ({})", dw, dh,
            reinterpret_cast<const char*>(gl.GetString(GL_VERSION)),
            reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)));
    return w;
}

Window::~Window() {
    if (contextLost_ && context_) {
        sdl_.GL_MakeCurrent(window_, context_);
        auto f = std::move(contextLost_);
        f();
    }
    liveWindows().erase(this);
    if (context_) sdl_.GL_DeleteContext(context_);
    if (window_) sdl_.DestroyWindow(window_);
    if (liveWindows().empty()) sdl_.QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::isLive(const Window* w) {
    return liveWindows().count(w) > 0;
}

bool Window::pollEvents(const std::function<void(const SDL_Event&)>& listener) {
    SDL_Event e;
    while (sdl_.PollEvent(&e)) {
        if (e.type == SDL_QUIT) closeRequested_ = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
            e.window.windowID == sdl_.GetWindowID(window_))
            closeRequested_ = true;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
        if (listener) listener(e);
    }
    if (vsyncTarget_ != Application::targetFrameRate()) applyVsync();
    return !closeRequested_;
}

void Window::swap() {
    sdl_.GL_SwapWindow(window_);
}

void Window::makeCurrent() {
    sdl_.GL_MakeCurrent(window_, context_);
}

void Window::drawableSize(int& w, int& h) const {
    sdl_.GL_GetDrawableSize(window_, &w, &h);
}

void Window::windowSize(int& w, int& h) const {
    sdl_.GetWindowSize(window_, &w, &h);
}

float Window::pixelRatio() const {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    drawableSize(dw, dh);
    windowSize(ww, wh);
    return ww > 0 ? std::max(1.f, float(dw) / float(ww)) : 1.f;
}

void Window::setFullscreen(bool on) {
    if (sdl_.SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning("Window: fullscreen switch failed: {}", sdl_.GetError());
        return;
    }
    fullscreen_ = on;
}

int Window::displayRefreshRate() const {
    SDL_DisplayMode mode;
    const int display = sdl_.GetWindowDisplayIndex(window_);
    if (display >= 0 && sdl_.GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void Window::applyVsync() {
    vsyncTarget_ = Application::targetFrameRate();
    const bool want = wantsVsync(vsyncTarget_, displayRefreshRate());
    // Adaptive vsync first (tears rather than halving the rate on a late frame), then plain.
    vsync_ = want ? (sdl_.GL_SetSwapInterval(-1) == 0 || sdl_.GL_SetSwapInterval(1) == 0)
                  : !(sdl_.GL_SetSwapInterval(0) == 0);
}

// Frame pacing -----------------------------------------------------------------------------------

double FramePacer::framePeriod(int targetFps, int displayHz, bool vsyncOn) {
    if (targetFps <= 0) return vsyncOn ? 0 : 1.0 / std::max(1, displayHz);
    if (vsyncOn && targetFps >= displayHz) return 0;
    return 1.0 / targetFps;
}

float FramePacer::frameTime() {
    const auto now = Clock::now();
    if (!started_) {
        started_ = true;
        last_ = due_ = now;
        return 1.0f / 60;
    }
    const float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return std::clamp(dt, 0.f, 0.25f);
}

void FramePacer::wait(const Window& w) {
    const double period = framePeriod(Application::targetFrameRate(), w.displayRefreshRate(), w.vsync());
    const auto now = Clock::now();
    if (period <= 0) {
        due_ = now;
        return;
    }
    due_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    // Fell far behind (a stall): start counting again from now instead of racing to catch up.
    if (due_ < now - std::chrono::milliseconds(100)) due_ = now;
    if (due_ > now) std::this_thread::sleep_until(due_);
}

} // namespace hb
