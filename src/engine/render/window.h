// render/window: the game's window — an SDL2 window with an OpenGL 3.3 core context — and the
// frame pacer that keeps the loop at the application's target frame rate.
//
//   auto win = Window::open({}, &error);        // nullptr when headless or there is no display
//   engine.module<Renderer>().attachWindow(*win);
//   FramePacer pacer;
//   while (win->pollEvents([&](const SDL_Event& e) { input.feedSdlEvent(e); })) {
//       engine.tick(pacer.frameTime());
//       win->swap();
//       pacer.wait(*win);                        // sleeps when vsync alone does not pace
//   }
//
// Behaviour:
//   - resizable; F11 toggles desktop fullscreen (the event is still handed to the listener)
//   - high-DPI aware: drawableSize() is in pixels and may exceed windowSize() (in points)
//   - vsync is on unless Application::targetFrameRate() exceeds the display's refresh rate;
//     re-checked every pollEvents(), so changing the target at run time takes effect
//   - closing the window (or SDL_QUIT) makes pollEvents() return false; the caller runs the
//     quit path
//   - headless (Application::isHeadless()): open() creates nothing and the SDL library is never
//     opened; the first non-headless open() opens it (sdl_library.h), and a missing library is a
//     failed open like any other
// Depends on the SDL library (sdl_library.h), app/application and log.
#pragma once

#include "engine/scene/math.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace hb {

struct SdlApi;

struct WindowConfig {
    std::string title = "Housebound";
    int width = 1280, height = 720; // points (window size), not pixels
    bool fullscreen = false;        // desktop fullscreen at start
    bool resizable = true;
    bool highDpi = true;
    bool hidden = false; // tests and tools: render without showing the window
};

class Window {
public:
    // A window with a current GL 3.3 core context; nullptr with ERROR when headless, when the SDL
    // library is missing, when SDL video cannot start (no display) or when the driver gives no
    // 3.3 core context.
    static std::unique_ptr<Window> open(const WindowConfig& cfg, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands every pending SDL event to LISTENER (may be empty); handles F11 and resizes.
    // Returns false once the window has been asked to close.
    bool pollEvents(const std::function<void(const SDL_Event&)>& listener);
    bool closeRequested() const { return closeRequested_; }
    void requestClose() { closeRequested_ = true; }
    // Shows the frame just rendered.
    void swap();
    void makeCurrent();

    // Pixels of the GL drawable (what the renderer fills) and points of the window.
    void drawableSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;
    float pixelRatio() const; // drawable width / window width, >= 1 on high-DPI screens

    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void toggleFullscreen() { setFullscreen(!fullscreen_); }

    // Refresh rate of the window's display in Hz (60 when the display does not say).
    int displayRefreshRate() const;
    bool vsync() const { return vsync_; }
    // Whether vsync should be on for TARGETFPS (-1: the display rate) on a DISPLAYHZ display.
    static bool wantsVsync(int targetFps, int displayHz) { return targetFps <= 0 || targetFps <= displayHz; }

    SDL_Window* sdlWindow() const { return window_; }
    // Called once just before the GL context goes away (the renderer frees its GL objects).
    void setContextLostListener(std::function<void()> f) { contextLost_ = std::move(f); }
    // True while W is an open window (lets owners outliving a window check it safely).
    static bool isLive(const Window* w);

private:
    explicit Window(const SdlApi& sdl) : sdl_(sdl) {}
    void applyVsync();

    const SdlApi& sdl_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool closeRequested_ = false;
    bool fullscreen_ = false;
    bool vsync_ = false;
    int vsyncTarget_ = -2; // target frame rate vsync was last set for
    std::function<void()> contextLost_;
};

// Measures frame time and sleeps out the rest of a frame when the loop would otherwise outrun
// Application::targetFrameRate() (vsync off, or a target below the display rate).
class FramePacer {
public:
    // Unscaled seconds since the previous call (first call: 1/60), at most 0.25 so a stall
    // (a breakpoint, a dragged window) does not turn into one huge step.
    float frameTime();
    // Sleeps until the next frame is due. With vsync on and a target at the display rate it
    // returns at once (the swap already waited).
    void wait(const Window& w);
    // Seconds one frame should last for TARGETFPS, or 0 when the display rate paces it.
    static double framePeriod(int targetFps, int displayHz, bool vsyncOn);

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_{};
    Clock::time_point due_{};
    bool started_ = false;
};

} // namespace hb
