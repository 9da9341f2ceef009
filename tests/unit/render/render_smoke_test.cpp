// The renderer on a real GL context: an Xvfb display started by the test, Mesa llvmpipe.
// Skips when Xvfb is not installed or no GL 3.3 core context can be made.
#include "engine/app/application.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/png_image.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_draw_list.h"
#include "engine/render/window.h"
#include "support/fixture.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using hb::Color;
using hb::Vec3;

// One Xvfb and one window for the whole suite; each test has its own engine and renderer.
class RenderSmokeTest : public hbtest::EngineTest {
protected:
    static inline pid_t xvfb = -1;
    static inline std::unique_ptr<hb::Window> window;
    static inline std::string skipReason;

    static void SetUpTestSuite() {
        int fds[2];
        if (pipe(fds) != 0) {
            skipReason = "no pipe";
            return;
        }
        // -displayfd: Xvfb picks a free display and writes its number to the pipe.
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x720x24", "-nolisten",  "tcp",      nullptr};
        if (posix_spawnp(&xvfb, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            xvfb = -1;
            close(fds[0]);
            close(fds[1]);
            skipReason = "Xvfb is not installed";
            return;
        }
        close(fds[1]);
        std::string display;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            display += c;
        close(fds[0]);
        if (display.empty()) {
            skipReason = "Xvfb did not start";
            return;
        }
        setenv("DISPLAY", (":" + display).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        hb::Application::setHeadless(false);
        hb::WindowConfig cfg;
        cfg.width = 320;
        cfg.height = 180;
        std::string err;
        window = hb::Window::open(cfg, &err);
        if (!window) skipReason = "no GL window: " + err;
    }
    static void TearDownTestSuite() {
        window.reset();
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
            xvfb = -1;
        }
    }
    void SetUp() override {
        EngineTest::SetUp();
        if (!window) GTEST_SKIP() << skipReason;
        hb::setContentRoot(HB_CONTENT_DIR);
        hb::Application::setQualityLevel(1);
        renderer = &engine.module<hb::Renderer>();
        renderer->attachWindow(*window);
    }
    void TearDown() override {
        hb::setUiDrawSource({});
        EngineTest::TearDown();
    }

    hb::Camera* addCamera(Color clear = {0.1f, 0.2f, 0.3f, 1}) {
        auto* o = engine.createObject("Camera");
        o->setTag("MainCamera");
        auto* c = o->addComponent<hb::Camera>();
        c->clearColor = clear;
        return c;
    }
    hb::MeshRenderer* addBox(Vec3 pos, Color colour, Vec3 scale = {1, 1, 1}) {
        auto* o = engine.createObject("Box");
        o->transform.setPosition(pos);
        o->transform.localScale = scale;
        auto* r = o->addComponent<hb::MeshRenderer>();
        r->material.color = colour;
        return r;
    }
    std::array<int, 3> pixel(int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    void renderOnce() {
        frames(1);
        ASSERT_TRUE(renderer->readPixels(pixels, w, h));
    }
    static bool near(std::array<int, 3> a, Color c, int tol = 3) {
        return std::abs(a[0] - int(c.r * 255 + 0.5f)) <= tol &&
               std::abs(a[1] - int(c.g * 255 + 0.5f)) <= tol && std::abs(a[2] - int(c.b * 255 + 0.5f)) <= tol;
    }

    hb::Renderer* renderer = nullptr;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
};

TEST_F(RenderSmokeTest, RedBoxAtTheCentreBackgroundAtTheCornersAtEveryQuality) {
    const Color clear{0.1f, 0.2f, 0.3f, 1};
    addCamera(clear);
    auto* sun = engine.createObject("Sun");
    sun->transform.setEulerAngles({30, 20, 0}); // shining forward and down, like the camera looks
    sun->addComponent<hb::Light>();
    addBox({0, 0, 5}, {1, 0, 0, 1}, {2, 2, 2});
    addBox({2.2f, 0, 5}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f}); // +X shows on the right
    for (int q : {0, 1, 2}) {
        SCOPED_TRACE("quality " + std::to_string(q));
        hb::Application::setQualityLevel(q);
        renderOnce();
        ASSERT_EQ(w, 320);
        auto c = pixel(w / 2, h / 2);
        EXPECT_GT(c[0], 120);
        EXPECT_LT(c[1], 40);
        EXPECT_LT(c[2], 40);
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_TRUE(near(pixel(x, y), clear)) << x << "," << y;
        // The blue box: right of the red one, none of it on the left.
        int blueRight = 0, blueLeft = 0;
        for (int x = 0; x < w; ++x) {
            auto p = pixel(x, h / 2);
            if (p[2] > 100 && p[0] < 60 && p[1] < 60 && !near(p, clear, 20))
                (x > w / 2 ? blueRight : blueLeft)++;
        }
        EXPECT_GT(blueRight, 5);
        EXPECT_EQ(blueLeft, 0);
        EXPECT_EQ(renderer->stats().sceneWidth, q == 0 ? 240 : 320);
        EXPECT_EQ(renderer->stats().shadowDrawCalls > 0, q > 0);
    }
}

TEST_F(RenderSmokeTest, ABoxShadowsTheFloorFromQualityOne) {
    auto* cam = addCamera();
    cam->transform().setPosition({0, 6, -6});
    cam->transform().setEulerAngles({45, 0, 0}); // looking down at the origin
    auto* sun = engine.createObject("Sun");
    sun->transform.setEulerAngles({90, 0, 0}); // straight down
    sun->addComponent<hb::Light>()->shadowStrength = 1;
    auto* floor = engine.createObject("Floor")->addComponent<hb::MeshRenderer>();
    floor->primitive = hb::PrimitiveKind::Plane;
    floor->material.color = {0.8f, 0.8f, 0.8f, 1};
    addBox({0, 2, 0}, {1, 1, 1, 1}, {2, 0.2f, 2}); // a thin slab hovering over the origin
    // The origin is seen past the slab's near edge but lies under it; (0, 0, -3) is in the open.
    const Vec3 open{0, 0, -3.f};
    auto brightness = [&](const Vec3& p) {
        const Vec3 s = cam->worldToScreenPoint(p, float(w), float(h));
        const auto c = pixel(int(s.x), h - 1 - int(s.y));
        return c[0] + c[1] + c[2];
    };
    hb::Application::setQualityLevel(0);
    renderOnce();
    const int flat = brightness(open) - brightness({0, 0, -1.5f});
    EXPECT_LT(std::abs(flat), 6); // no shadows: the lit floor is even
    hb::Application::setQualityLevel(1);
    renderOnce();
    EXPECT_LT(brightness({0.f, 0, 0.f}) + 60, brightness(open)) << "the floor under the slab is in shadow";
}

// Static boxes darken each other where they meet: the floor at the foot of a wall is darker
// than the open floor, at quality 0 too (no shadows: this is the baked shading).
TEST_F(RenderSmokeTest, StaticFloorIsDarkerAtTheFootOfAWall) {
    auto* cam = addCamera();
    cam->transform().setPosition({0, 6, -4});
    cam->transform().setEulerAngles({60, 0, 0});
    engine.createObject("Sun")->addComponent<hb::Light>()->transform().setEulerAngles({90, 0, 0});
    addBox({0, -0.05f, 0}, {0.8f, 0.8f, 0.8f, 1}, {10, 0.1f, 10})->isStatic = true;
    addBox({3, 1, 0}, {0.8f, 0.8f, 0.8f, 1}, {0.2f, 2, 10})->isStatic = true; // a wall along x = 3
    hb::Application::setQualityLevel(0);
    renderOnce();
    auto brightness = [&](const Vec3& p) {
        const Vec3 sp = cam->worldToScreenPoint(p, float(w), float(h));
        const auto c = pixel(int(sp.x), h - 1 - int(sp.y));
        return c[0] + c[1] + c[2];
    };
    EXPECT_LT(brightness({2.85f, 0, 0}) + 30, brightness({0, 0, 0})) << "the floor along the wall";
}

// A rig camera with fadeOccluders sees its pivot through a box in between; without it the box
// hides the pivot.
TEST_F(RenderSmokeTest, ARigCameraSeesThroughWhatStandsBeforeItsPivot) {
    auto* pivot = engine.createObject("Pivot");
    pivot->transform.setPosition({0, 0, 6});
    auto* cam = addCamera();
    cam->object().setParent(pivot);
    cam->transform().setPosition({0, 0, 0});
    engine.createObject("Sun")->addComponent<hb::Light>();
    addBox({0, 0, 7}, {0, 0, 1, 1}, {8, 8, 1});    // blue behind the pivot
    addBox({0, 0, 2}, {1, 0, 0, 1}, {3, 3, 0.2f}); // red wall between the camera and the pivot
    auto redShare = [&] {
        int red = 0, n = 0;
        for (int y = h / 2 - 8; y < h / 2 + 8; ++y)
            for (int x = w / 2 - 8; x < w / 2 + 8; ++x, ++n) {
                const auto c = pixel(x, y);
                red += c[0] > c[2];
            }
        return double(red) / n;
    };
    renderOnce();
    EXPECT_GT(redShare(), 0.99) << "the wall hides the pivot";
    cam->fadeOccluders = true;
    renderOnce();
    const double faded = redShare();
    EXPECT_LT(faded, 0.4) << "most of the wall's pixels are dropped";
    EXPECT_GT(faded, 0.05) << "some are kept: the wall still shows";
}

TEST_F(RenderSmokeTest, UiQuadsLandOnTheirPixelsWithTexturesFillsAndClips) {
    const Color clear{0, 0, 0, 1};
    addCamera(clear);
    static hb::CpuImage halves; // left red, right blue
    halves.width = 2;
    halves.height = 1;
    halves.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    halves.version = 1;
    hb::setUiDrawSource([](int, int, hb::UiDrawList& out) {
        hb::UiQuad plain;
        plain.min = {100, 50};
        plain.max = {200, 150};
        plain.color = {0, 1, 0, 1};
        out.quads.push_back(plain);
        hb::UiQuad img;
        img.min = {10, 10};
        img.max = {50, 30};
        img.image = &halves;
        out.quads.push_back(img);
        hb::UiQuad fill = plain; // horizontal fill: the left 30% only
        fill.min = {220, 10};
        fill.max = {320, 40};
        fill.color = {1, 1, 1, 1};
        fill.fillMethod = 1;
        fill.fillAmount = 0.3f;
        out.quads.push_back(fill);
        hb::UiQuad clipped = plain; // only the part inside the clip rect shows
        clipped.min = {10, 100};
        clipped.max = {90, 170};
        clipped.color = {1, 1, 0, 1};
        clipped.clip = {10, 100, 50, 170};
        out.quads.push_back(clipped);
    });
    renderOnce();
    EXPECT_TRUE(near(pixel(150, 100), {0, 1, 0, 1}));
    EXPECT_TRUE(near(pixel(101, 51), {0, 1, 0, 1}));
    EXPECT_TRUE(near(pixel(98, 100), clear));
    EXPECT_TRUE(near(pixel(150, 152), clear));
    EXPECT_GT(pixel(15, 20)[0], 200); // image: red half on the left
    EXPECT_GT(pixel(45, 20)[2], 200); // blue on the right
    EXPECT_TRUE(near(pixel(240, 25), {1, 1, 1, 1}));
    EXPECT_TRUE(near(pixel(280, 25), clear));
    EXPECT_TRUE(near(pixel(30, 130), {1, 1, 0, 1}));
    EXPECT_TRUE(near(pixel(70, 130), clear));
    EXPECT_EQ(renderer->stats().uiQuads, 4);
}

TEST_F(RenderSmokeTest, HundredStaticBoxesOfOneMaterialDrawInAHandfulOfCalls) {
    addCamera();
    for (int i = 0; i < 100; ++i) {
        auto* r = addBox({float(i % 10) - 4.5f, float(i / 10) - 4.5f, 20}, {0.8f, 0.7f, 0.6f, 1});
        r->isStatic = true;
        r->material.mainTexture = "floor_checker";
    }
    renderOnce();
    const auto& st = renderer->stats();
    EXPECT_EQ(st.staticRenderers, 100);
    EXPECT_EQ(st.staticBatches, 2); // one per material and 8 m floor cell: the rows cross x = 0
    EXPECT_LE(st.sceneDrawCalls, 3);
    // Each box's front and back, and the sides round the edge of the wall they make: the
    // sides two boxes press together are hidden and left out.
    EXPECT_EQ(st.triangles, 100 * 4 + 40 * 2);
    // Moving objects of one mesh and texture share an instanced draw as well.
    for (int i = 0; i < 50; ++i)
        addBox({float(i % 10) - 4.5f, -6, 20}, {float(i) / 50, 0.5f, 0.5f, 1});
    renderOnce();
    EXPECT_LE(renderer->stats().sceneDrawCalls, 4);
    EXPECT_EQ(renderer->stats().triangles, 480 + 50 * 12);
}

// What the camera cannot see is not drawn: static cells behind it and moving objects outside the
// view cost no draw and no triangles, and come back when the camera turns to them.
TEST_F(RenderSmokeTest, ObjectsOutsideTheViewAreNotDrawn) {
    addCamera();
    for (int i = 0; i < 20; ++i) {
        auto* r = addBox({float(i % 5) + 0.5f, 0, -20}, {0.8f, 0.7f, 0.6f, 1}); // behind
        r->isStatic = true;
    }
    addBox({0, 0, -20}, {0.2f, 0.5f, 0.5f, 1}); // moving, behind
    addBox({40, 0, 5}, {0.2f, 0.5f, 0.5f, 1});  // moving, far off to the side
    addBox({0, 0, 20}, {0.9f, 0.1f, 0.1f, 1});  // in view
    renderOnce();
    EXPECT_EQ(renderer->stats().triangles, 12);
    EXPECT_EQ(renderer->stats().culled, 3); // one static cell, two moving boxes
}

TEST_F(RenderSmokeTest, TransparentUnlitRuntimeMeshBlendsOverTheFloor) {
    const Color clear{0, 0, 0, 1};
    addCamera(clear);
    // A vision-cone-like fan in front of the camera, built at run time.
    auto mesh = std::make_shared<hb::Mesh>();
    mesh->vertices = {{0, -1, 4}, {-2, 1, 4}, {2, 1, 4}};
    mesh->triangles = {0, 1, 2};
    auto* r = engine.createObject("Cone")->addComponent<hb::MeshRenderer>();
    r->setMesh(mesh);
    r->material.transparent = true;
    r->material.unlit = true;
    r->material.color = {0, 1, 0, 0.5f};
    renderOnce();
    auto c = pixel(w / 2, h / 2);
    EXPECT_NEAR(c[1], 128, 4);
    EXPECT_LT(c[0], 4);
    EXPECT_TRUE(near(pixel(2, 2), clear));
}

TEST_F(RenderSmokeTest, PostProcessingGlowsAroundBrightObjectsOnlyWhenSwitchedOn) {
    const Color clear{0, 0, 0, 1};
    auto* cam = addCamera(clear);
    auto* r = addBox({0, 0, 5}, {1, 1, 1, 1}, {1, 1, 1});
    r->material.unlit = true;
    r->material.emission = {1, 1, 1, 1};
    renderOnce();
    const int off = pixel(w / 2 + 19, h / 2)[0];
    cam->postProcessing = true;
    cam->bloomThreshold = 0.5f;
    renderOnce();
    EXPECT_GT(pixel(w / 2 + 19, h / 2)[0], off + 3); // bloom spills past the box's edge
    EXPECT_GT(renderer->stats().postDrawCalls, 0);
}

TEST_F(RenderSmokeTest, ScreenshotWritesThePngOfTheLastFrame) {
    auto path = std::filesystem::temp_directory_path() / ("hb_shot_" + std::to_string(getpid()) + ".png");
    EXPECT_FALSE(renderer->screenshot(path.string())); // nothing rendered yet
    addCamera({0.5f, 0.5f, 0.5f, 1});
    addBox({0, 0, 5}, {1, 0, 0, 1}, {2, 2, 2})->material.unlit = true;
    renderOnce();
    ASSERT_TRUE(renderer->screenshot(path.string()));
    std::vector<uint8_t> png;
    int pw = 0, ph = 0;
    ASSERT_TRUE(hb::readPng(path.string(), pw, ph, png));
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
    EXPECT_EQ(png, pixels);
    EXPECT_EQ(png[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4], 255); // red centre, top-down rows
    std::filesystem::remove(path);
    EXPECT_FALSE(renderer->screenshot("/nonexistent-dir/shot.png"));
    EXPECT_TRUE(log.contains("Screenshot:"));
}

} // namespace
