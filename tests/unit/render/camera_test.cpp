// Camera projection: +Z forward, +X to the right of the screen, +Y up.
#include "engine/render/camera.h"
#include "engine/render/particle_emitter.h"
#include "support/fixture.h"

namespace {

using hb::Vec3;

class CameraTest : public hbtest::EngineTest {};

TEST_F(CameraTest, PointsProjectWhereTheCameraLooks) {
    auto* o = engine.createObject("Cam");
    auto* cam = o->addComponent<hb::Camera>();
    const float w = 1280, h = 720;
    struct Case {
        Vec3 camPos, camEuler, world;
        float x, y; // expected pixels; NAN: only the side matters
        int side;   // -1 left of centre, 0 centre, 1 right
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, 640, 360, 0},
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 5}, NAN, NAN, 1},
        {{0, 0, 0}, {0, 0, 0}, {-1, 0, 5}, NAN, NAN, -1},
        {{0, 2, -3}, {0, 90, 0}, {10, 2, -3}, 640, 360, 0}, // yaw 90 looks along +X
        {{0, 0, 0}, {0, 90, 0}, {10, 0, -1}, NAN, NAN, 1},  // then -Z is to the right
    };
    for (const auto& c : cases) {
        o->transform.setPosition(c.camPos);
        o->transform.setEulerAngles(c.camEuler);
        const Vec3 p = cam->worldToScreenPoint(c.world, w, h);
        EXPECT_GT(p.z, 0);
        if (!std::isnan(c.x)) {
            EXPECT_NEAR(p.x, c.x, 0.01f);
            EXPECT_NEAR(p.y, c.y, 0.01f);
        }
        if (c.side) {
            EXPECT_EQ(p.x > 640, c.side > 0) << p.x;
        }
    }
    // Up is up on screen (pixels from the bottom), and behind reads as negative depth.
    o->transform.setPosition({0, 0, 0});
    o->transform.setEulerAngles({0, 0, 0});
    EXPECT_GT(cam->worldToScreenPoint({0, 1, 5}, w, h).y, 360);
    EXPECT_LT(cam->worldToScreenPoint({0, 0, -5}, w, h).z, 0);
    // The vertical field of view spans the screen height: the top edge at half the angle.
    const float top = 5 * std::tan(glm::radians(cam->fieldOfView / 2));
    EXPECT_NEAR(cam->worldToScreenPoint({0, top, 5}, w, h).y, 720, 0.05f);
}

// fitAspect: a screen narrower than it keeps the horizontal extent the camera has at fitAspect;
// wider screens, and cameras without it, keep their vertical field of view.
TEST(CameraFit, NarrowScreensWidenTheVerticalFieldOfViewToKeepTheWidth) {
    struct Case {
        float fitAspect, aspect, expected; // expected vertical fov, degrees
    } cases[] = {
        {0, 0.45f, 40},       // off
        {1.2f, 16.f / 9, 40}, // wider than the fit
        {1.2f, 1.2f, 40},     // at the fit
        {1.2f, 0.45f, 2 * glm::degrees(std::atan(std::tan(glm::radians(20.f)) * 1.2f / 0.45f))},
        {1.2f, 0.01f, 150}, // capped
    };
    for (const Case& c : cases) {
        hb::Camera cam;
        cam.fieldOfView = 40;
        cam.fitAspect = c.fitAspect;
        EXPECT_NEAR(cam.verticalFov(c.aspect), c.expected, 1e-3f) << c.fitAspect << " at " << c.aspect;
    }
    // What the fit promises: the horizontal half-extent at the narrow aspect equals the one at fitAspect.
    hb::Camera cam;
    cam.fieldOfView = 40;
    cam.fitAspect = 1.2f;
    EXPECT_NEAR(std::tan(glm::radians(cam.verticalFov(0.45f)) / 2) * 0.45f,
                std::tan(glm::radians(20.f)) * 1.2f, 1e-4f);
}

TEST_F(CameraTest, MainCameraByTagOrFlag) {
    auto* a = engine.createObject("A")->addComponent<hb::Camera>();
    EXPECT_EQ(hb::Camera::main(), nullptr);
    auto* b = engine.createObject("B");
    b->setTag("MainCamera");
    auto* bc = b->addComponent<hb::Camera>();
    EXPECT_EQ(hb::Camera::main(), bc);
    b->setActive(false);
    a->isMain = true;
    EXPECT_EQ(hb::Camera::main(), a);
}

TEST_F(CameraTest, ParticlesBurstFallAndExpire) {
    auto* o = engine.createObject("Firework");
    o->transform.setPosition({0, 10, 0});
    auto* e = o->addComponent<hb::ParticleEmitter>(); // plays on awake: rate 10
    e->stop();
    e->clear();
    e->burst = 50;
    e->rate = 0;
    e->spread = 180;
    e->gravity = 9.8f;
    e->lifetime = 1;
    e->play();
    EXPECT_EQ(e->particles().size(), 50u);
    frames(30); // half a second
    float avgY = 0;
    for (const auto& p : e->particles())
        avgY += p.position.y / 50;
    EXPECT_LT(avgY, 10); // gravity wins over a sphere of launch directions
    frames(40);
    EXPECT_TRUE(e->particles().empty());
    EXPECT_EQ(e->isPlaying(), true); // looping with rate 0: playing, but nothing comes out
    e->stop();
    EXPECT_FALSE(e->isAlive());
}

} // namespace
