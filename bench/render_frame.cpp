// Renderer cost of one frame under Mesa llvmpipe at 1280x720: an empty frame (camera only)
// against 500 textured primitives plus a HUD of 80 quads (20 panels, 60 glyphs of a text
// atlas), at each quality level.
//   BM_Frame             quality × scene (0 empty, 1 moving objects, 2 static objects), each
//                        case measured on its own; x_empty = time over the empty case of the
//                        same quality measured just before it
//   BM_FrameInterleaved  empty and full (moving) frames taken turn about in one loop, so both
//                        see the same machine load; counters empty_ms, full_ms, x_empty
// Other counters: draws (all passes), scene_draws, tris (camera pass), ui_quads.
// Needs an X display:
//   xvfb-run -a -s "-screen 0 1280x720x24" build-render/bench/render_frame
// HB_BENCH_SHOT=DIR saves a PNG of each BM_Frame case's last frame in DIR.
#include "engine/app/application.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_api.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_draw_list.h"
#include "engine/render/window.h"
#include "engine/scene/engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

hb::Window* sharedWindow() {
    static std::unique_ptr<hb::Window> w = [] {
        hb::setLogToStderr(false);
        hb::Application::setHeadless(false);
        hb::Application::setTargetFrameRate(1000); // vsync off: measure the work, not the display
        hb::WindowConfig cfg;
        cfg.width = 1280;
        cfg.height = 720;
        cfg.highDpi = false;
        std::string err;
        auto win = hb::Window::open(cfg, &err);
        if (!win) std::fprintf(stderr, "render_frame: %s\n", err.c_str());
        return win;
    }();
    return w.get();
}

// A glyph atlas the size a HUD font would use.
const hb::CpuImage& atlas() {
    static hb::CpuImage img = [] {
        hb::CpuImage a;
        a.width = a.height = 512;
        a.rgba.assign(size_t(512) * 512 * 4, 255);
        for (size_t i = 3; i < a.rgba.size(); i += 4)
            a.rgba[i] = uint8_t((i / 4 * 37) % 256);
        a.version = 1;
        return a;
    }();
    return img;
}

void hud(int w, int, hb::UiDrawList& out) {
    for (int i = 0; i < 20; ++i) { // panels, bars, buttons
        hb::UiQuad q;
        q.min = {float(20 + (i % 5) * 240), float(20 + (i / 5) * 120)};
        q.max = q.min + hb::Vec2{200, 90};
        q.color = {0.1f, 0.1f, 0.1f, 0.6f};
        q.fillMethod = i % 4 == 3 ? 3 : 0;
        q.fillAmount = 0.7f;
        out.quads.push_back(q);
    }
    for (int i = 0; i < 60; ++i) { // text
        hb::UiQuad q;
        q.min = {float(40 + (i % 30) * 24) + float(w) * 0.1f, float(600 + (i / 30) * 40)};
        q.max = q.min + hb::Vec2{20, 32};
        q.uvMin = {float(i % 16) / 16, float(i / 16) / 16};
        q.uvMax = q.uvMin + hb::Vec2{1.f / 16, 1.f / 16};
        q.image = &atlas();
        out.quads.push_back(q);
    }
}

double g_emptyNs[3] = {0, 0, 0};

// 500 textured primitives of five kinds and five textures under one "World" object.
void buildWorld(hb::Engine& e, bool isStatic) {
    const hb::PrimitiveKind kinds[] = {hb::PrimitiveKind::Box, hb::PrimitiveKind::Sphere,
                                       hb::PrimitiveKind::Cylinder, hb::PrimitiveKind::Capsule,
                                       hb::PrimitiveKind::Cone};
    const char* textures[] = {"floor_wood", "floor_tiles", "wall_plaster", "cat_tabby", "carpet"};
    auto* world = e.createObject("World");
    for (int i = 0; i < 500; ++i) {
        auto* o = e.createObject("p" + std::to_string(i), world);
        o->transform.setPosition({float(i % 25) - 12, float((i / 25) % 4) * 1.5f, float(i / 100) * 3});
        o->transform.setEulerAngles({0, float(i * 17 % 360), 0});
        o->transform.localScale = hb::Vec3(0.8f);
        auto* r = o->addComponent<hb::MeshRenderer>();
        r->primitive = kinds[i % 5];
        r->material.mainTexture = textures[(i / 5) % 5];
        r->material.color = {0.6f + float(i % 7) * 0.05f, 0.7f, 0.8f, 1};
        r->isStatic = isStatic;
    }
}

// state.range(0): quality; range(1): 0 empty, 1 moving objects, 2 static objects.
void BM_Frame(benchmark::State& state) {
    hb::Window* win = sharedWindow();
    if (!win) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const int quality = int(state.range(0)), scene = int(state.range(1));
    hb::setContentRoot(HB_CONTENT_DIR);
    hb::Application::setQualityLevel(quality);
    hb::Engine e;
    hb::setLogToStderr(false);
    auto* camObj = e.createObject("Camera");
    camObj->setTag("MainCamera");
    camObj->transform.setPosition({0, 6, -14});
    camObj->transform.setEulerAngles({20, 0, 0});
    camObj->addComponent<hb::Camera>();
    auto* sunLight = e.createObject("Sun")->addComponent<hb::Light>();
    sunLight->transform().setEulerAngles({50, 30, 0});
    if (scene > 0) {
        buildWorld(e, scene == 2);
        hb::setUiDrawSource(hud);
    } else {
        hb::setUiDrawSource({});
    }
    auto& renderer = e.module<hb::Renderer>();
    renderer.attachWindow(*win);
    for (int i = 0; i < 3; ++i) { // warm-up: uploads, batches, targets
        e.tick(1.0f / 60);
        win->swap();
    }
    hb::gl.Finish();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        win->pollEvents({});
        e.tick(1.0f / 60);
        win->swap();
        hb::gl.Finish(); // llvmpipe renders on flush; count the whole frame
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
        double(std::max<benchmark::IterationCount>(1, state.iterations()));
    if (scene == 0)
        g_emptyNs[quality] = ns;
    else if (g_emptyNs[quality] > 0)
        state.counters["x_empty"] = ns / g_emptyNs[quality];
    // HB_BENCH_SHOT=dir: a picture of each measured frame, to see what was drawn.
    if (const char* dir = std::getenv("HB_BENCH_SHOT"))
        renderer.screenshot(std::string(dir) + "/render_frame_q" + std::to_string(quality) + "_s" +
                            std::to_string(scene) + ".png");
    const auto& st = renderer.stats();
    state.counters["draws"] = st.drawCalls;
    state.counters["scene_draws"] = st.sceneDrawCalls;
    state.counters["tris"] = double(st.triangles);
    state.counters["ui_quads"] = st.uiQuads;
    hb::setUiDrawSource({});
    renderer.detachWindow();
    state.SetLabel(scene == 0 ? "empty" : scene == 1 ? "500 moving + HUD" : "500 static + HUD");
}

// The same comparison with empty and full frames taken turn about, so both see the same load
// on a shared machine: the world and the HUD are switched off for every other frame.
void BM_FrameInterleaved(benchmark::State& state) {
    hb::Window* win = sharedWindow();
    if (!win) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const int quality = int(state.range(0));
    hb::setContentRoot(HB_CONTENT_DIR);
    hb::Application::setQualityLevel(quality);
    hb::Engine e;
    hb::setLogToStderr(false);
    auto* camObj = e.createObject("Camera");
    camObj->setTag("MainCamera");
    camObj->transform.setPosition({0, 6, -14});
    camObj->transform.setEulerAngles({20, 0, 0});
    camObj->addComponent<hb::Camera>();
    e.createObject("Sun")->addComponent<hb::Light>()->transform().setEulerAngles({50, 30, 0});
    buildWorld(e, false);
    hb::SceneObject* world = e.findByPath("World");
    auto& renderer = e.module<hb::Renderer>();
    renderer.attachWindow(*win);
    using Clock = std::chrono::steady_clock;
    auto frame = [&](bool full) {
        world->setActive(full);
        hb::setUiDrawSource(full ? hb::UiDrawSource(hud) : hb::UiDrawSource());
        const auto t0 = Clock::now();
        win->pollEvents({});
        e.tick(1.0f / 60);
        win->swap();
        hb::gl.Finish();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    for (int i = 0; i < 4; ++i)
        frame(i % 2 == 1);
    double emptyMs = 0, fullMs = 0;
    int64_t draws = 0, tris = 0;
    for (auto _ : state) {
        emptyMs += frame(false);
        fullMs += frame(true);
        draws = renderer.stats().drawCalls;
        tris = renderer.stats().triangles;
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["empty_ms"] = emptyMs / n;
    state.counters["full_ms"] = fullMs / n;
    state.counters["x_empty"] = fullMs / std::max(1e-9, emptyMs);
    state.counters["draws"] = double(draws);
    state.counters["tris"] = double(tris);
    hb::setUiDrawSource({});
    renderer.detachWindow();
}

} // namespace

// Empty frames first, so the full frames can report their ratio in docs from one run.
BENCHMARK(BM_Frame)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"quality", "scene"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

BENCHMARK(BM_FrameInterleaved)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("quality")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

BENCHMARK_MAIN();
