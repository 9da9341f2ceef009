// render/renderer: draws the scene and the UI each frame (OpenGL 3.3 core).
//
// Frame: shadow map (quality 1-2) → scene through the active camera into an off-screen target
// at the quality's resolution scale (MSAA 4x at quality 2): static batches, instanced groups,
// particles, transparent objects far to near, debug lines → post-processing when the camera
// asks for it (bloom + colour grading), else a plain copy → the UI draw list (ui_draw_list.h)
// at full resolution → the window's back buffer. The app then calls Window::swap().
//
//   quality  resolution scale  shadows      anti-aliasing
//   0        0.75              none         none
//   1        1.0               1024 map     none
//   2        1.0               2048 map     MSAA 4x
// The level is read from Application::qualityLevel() every frame. With setAutoQuality(true) (a
// player's windowed run) the renderer also chooses it for the machine from the first seconds of
// frames (quality_governor.h) until a quality is pinned (the settings, --quality).
//
// Without an attached window (headless runs) render() does nothing and costs nothing.
// Main thread only; the window's GL context must be current.
// Depends on render (components, window, textures), the scene core, the GL table (gl_api.h) and libpng.
#pragma once

#include "engine/render/quality_governor.h"
#include "engine/render/texture_recipe.h"
#include "engine/scene/math.h"
#include "engine/scene/module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hb {

class Window;
class Camera;

// What the last frame cost. Draw calls count every glDraw* issued.
struct RenderStats {
    int drawCalls = 0;      // all passes
    int sceneDrawCalls = 0; // the camera's pass: static batches, instanced groups, particles,
                            // transparent objects, lines
    int shadowDrawCalls = 0;
    bool staticShadowRedrawn = false; // the static casters' depth was drawn again this frame
    int postDrawCalls = 0;
    int uiDrawCalls = 0;
    int64_t triangles = 0; // in the camera's pass
    int renderers = 0;     // enabled MeshRenderers
    int culled = 0;        // renderers and static batches outside the camera's view (and, for
                           // shadow casters, outside the shadow map's box) that were not drawn
    int staticBatches = 0;
    int staticRenderers = 0; // renderers merged into static batches
    int particles = 0;
    int uiQuads = 0;
    int width = 0, height = 0;           // drawable pixels
    int sceneWidth = 0, sceneHeight = 0; // after the resolution scale
};

class Renderer : public Module {
public:
    Renderer();
    ~Renderer() override;

    int order() const override { return 1000; } // after every other module's frame work

    // Draws into WINDOW from now on (its context is made current). The renderer frees its GL
    // objects if the window closes first.
    void attachWindow(Window& window);
    void detachWindow();
    bool hasWindow() const { return window_ != nullptr; }

    void render() override;
    // Lets the renderer choose the quality from measured frame times (off by default, so scripted
    // and benchmark runs draw at the quality they set).
    void setAutoQuality(bool on) { autoQuality_ = on; }
    void sceneLoaded(Scene&) override;

    const RenderStats& stats() const { return stats_; }
    // The camera that drew the last frame (nullptr: none; the frame showed the clear colour).
    Camera* activeCamera() const;

    // PNG of the last rendered frame (UI included). False (and a log line) when nothing has
    // been rendered yet or the file cannot be written.
    bool screenshot(const std::string& path);
    // The last frame's pixels, RGBA8, rows top to bottom. False when nothing was rendered.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // A world-space line for this frame only (debug drawing: paths, rays, bounds).
    void drawLine(const Vec3& a, const Vec3& b, const Color& c);

    TextureLibrary& textures() { return textures_; }

private:
    struct Gl;    // GL objects and caches that outlive a frame
    struct Frame; // one render() call, pass by pass
    void releaseGl();
    void governQuality();
    Window* window_ = nullptr;
    std::unique_ptr<Gl> gl_;
    TextureLibrary textures_;
    RenderStats stats_;
    struct Line {
        Vec3 a, b;
        Color c;
    };
    std::vector<Line> lines_;
    bool rendered_ = false;
    bool autoQuality_ = false;
    QualityGovernor governor_;
    double lastFrameAt_ = -1; // steady clock, seconds
};

} // namespace hb
