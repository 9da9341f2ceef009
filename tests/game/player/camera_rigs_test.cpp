// Camera rigs: the orbit and its pitch limits, the wall pull-in and the easing back out, and
// objects that face the camera.
#include "player/player_fixture.h"

#include "player/camera_collision.h"
#include "player/camera_controller.h"
#include "player/look_at_camera.h"

#include <cmath>

namespace {

using playertest::PlayerTest;

class CameraTest : public PlayerTest {
protected:
    // Pivot at the origin, camera 4 m straight behind it (local (0, 0, -4)).
    hb::SceneObject* pivot = nullptr;
    hb::SceneObject* cam = nullptr;
    void rig(hb::Vec3 offset = {0, 0, -4}) {
        pivot = engine->createObject("Pivot");
        cam = engine->createObject("Camera", pivot);
        cam->transform.localPosition = offset;
        cam->addComponent<hb::Camera>();
    }
    CameraController* controller(hb::Vec3 offset = {0, 0, -4}) {
        rig(offset);
        auto* cc = cam->addComponent<CameraController>();
        cc->target = pivot;
        cc->player = pivot;
        cc->layerMask.bits = 1u << layer("Default");
        return cc;
    }
    CameraCollision* collision(hb::Vec3 offset = {0, 0, -4}) {
        rig(offset);
        auto* c = cam->addComponent<CameraCollision>();
        c->layerMask.bits = 1u << layer("Default");
        return c;
    }
    // A wall whose near face is DIST metres behind the pivot.
    void wallBehind(float dist) { box("Wall", {0, 0, -dist - 0.25f}, {6, 6, 0.5f}, "Default"); }
};

struct Drag {
    const char* name;
    bool interactable;
    float mouseY; // per frame
    float expectPitch;
};

class PitchClamp : public CameraTest, public ::testing::WithParamInterface<Drag> {};

TEST_P(PitchClamp, ADragPastTheLimitStopsThere) {
    const Drag& d = GetParam();
    float pitch = 0, yaw = 0;
    if (d.interactable) {
        rig();
        auto* r = cam->addComponent<CameraRotator_Interactable>();
        r->target = pivot;
        r->player = pivot;
        axis("Mouse Y", d.mouseY);
        axis("Mouse X", 1);
        frames(10);
        pitch = r->pitch();
        yaw = r->yaw();
        EXPECT_NEAR(yaw, 10 + 10 * 3, 1e-4f) << "starts angelY off the player's yaw";
    } else {
        CameraController* c = controller();
        axis("Mouse Y", d.mouseY);
        axis("Mouse X", 1);
        frames(10);
        pitch = c->pitch();
        yaw = c->yaw();
        EXPECT_NEAR(yaw, 10 * 3, 1e-4f);
    }
    EXPECT_FLOAT_EQ(pitch, d.expectPitch);
    const hb::Vec3 e = pivot->transform.eulerAngles();
    EXPECT_NEAR(hb::deltaAngle(e.x, d.expectPitch), 0, 1e-2f) << "the pivot carries the orbit";
    EXPECT_NEAR(hb::deltaAngle(e.y, yaw), 0, 1e-2f);
    // The camera still looks at the pivot.
    const hb::Vec3 toPivot = glm::normalize(pivot->transform.position() - cam->transform.position());
    EXPECT_GT(glm::dot(cam->transform.forward(), toPivot), 0.999f);
}

INSTANTIATE_TEST_SUITE_P(Rigs, PitchClamp,
                         ::testing::Values(Drag{"GameplayDown", false, -5, 60},
                                           Drag{"GameplayUp", false, 5, -30},
                                           Drag{"InteractableDown", true, -5, 60},
                                           Drag{"InteractableUp", true, 5, -20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, TheOrbitStartsTenDegreesAboveThePlayer) {
    CameraController* c = controller();
    hb::SceneObject* p = engine->createObject("Player");
    p->transform.setEulerAngles({-5, 30, 0}); // reads back as pitch 355
    c->player = p;
    frames(1);
    EXPECT_NEAR(c->yaw(), 30, 1e-3f);
    EXPECT_NEAR(c->pitch(), 5, 1e-3f);
}

// Hidden (a cut-scene, a menu) and shown again at a new start: the view turns back to the
// player's heading, whatever the drag did before, and lands at once in front of a wall.
TEST_F(CameraTest, ShownAgainItFacesThePlayerAndLandsAtOnce) {
    CameraController* c = controller();
    hb::SceneObject* p = engine->createObject("Player");
    c->player = p;
    frames(1);
    axis("Mouse X", 2);
    frames(5);
    axis("Mouse X", 0);
    ASSERT_NEAR(c->yaw(), 30, 1e-3f);
    cam->setActive(false);
    frames(1);
    p->transform.setEulerAngles({-10, 180, 0}); // placed anew, facing a wall 2 m along its back
    box("Wall", {0, 0, 2.25f}, {6, 6, 0.5f}, "Default");
    cam->setActive(true);
    frames(1);
    EXPECT_NEAR(hb::deltaAngle(c->yaw(), 180), 0, 1e-3f);
    EXPECT_NEAR(c->pitch(), 0, 1e-3f);
    EXPECT_NEAR(c->distance, 1.4f, 1e-2f);
    EXPECT_NEAR(glm::length(cam->transform.localPosition), c->distance, 1e-3f) << "lands at once";
}

struct Wall {
    const char* name;
    bool gameplay; // CameraController (k 0.7) or CameraCollision (k 0.87)
    float wall;    // metres behind the pivot; <= 0: none
    float wanted;
};

class PullIn : public CameraTest, public ::testing::WithParamInterface<Wall> {};

TEST_P(PullIn, AWallBetweenPivotAndCameraPullsItIn) {
    const Wall& w = GetParam();
    if (w.wall > 0) wallBehind(w.wall);
    float distance = 0;
    if (w.gameplay) {
        CameraController* c = controller();
        pivot->transform.setEulerAngles({-10, 0, 0}); // the orbit starts level, straight at the wall
        frames(1);
        distance = c->distance;
    } else {
        CameraCollision* c = collision();
        frames(1);
        distance = c->distance;
    }
    // The gameplay camera's ball sweep lands within a centimetre of the line's answer.
    const float tolerance = w.gameplay ? 1e-2f : 1e-3f;
    EXPECT_NEAR(distance, w.wanted, tolerance);
    // The gameplay camera lands at once on its first frame; the other rig covers
    // dt × smooth = 1/6 of the way from 4 m.
    EXPECT_NEAR(glm::length(cam->transform.localPosition), w.gameplay ? distance : 4 + (w.wanted - 4) / 6,
                1e-3f);
    EXPECT_NEAR(glm::normalize(cam->transform.localPosition).z, -1, 1e-5f) << "stays on its ray";
}

INSTANTIATE_TEST_SUITE_P(
    Walls, PullIn,
    ::testing::Values(Wall{"GameplayTwoMetres", true, 2, 1.4f}, Wall{"CollisionTwoMetres", false, 2, 1.74f},
                      Wall{"GameplayOneMetre", true, 1, 1.0f}, Wall{"CollisionOneMetre", false, 1, 1.0f},
                      Wall{"GameplayClear", true, 0, 4.0f}, Wall{"CollisionClear", false, 0, 4.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, WithTheWallGoneTheCameraEasesBackOutByATenthTimesFrameTime) {
    CameraCollision* c = collision({0, 0, -1}); // starts 1 m out, free distance 4 m
    frames(1);
    EXPECT_NEAR(-cam->transform.localPosition.z, 1 + 3.0f / 6, 1e-4f);
    frames(9);
    EXPECT_NEAR(-cam->transform.localPosition.z, 4 - 3 * std::pow(5.0f / 6, 10), 1e-3f);
    EXPECT_FLOAT_EQ(c->distance, 4);

    // A wall appears, then goes again: in, then back out.
    hb::SceneObject* wall = box("Wall", {0, 0, -2.25f}, {6, 6, 0.5f}, "Default");
    runSeconds(2);
    EXPECT_NEAR(-cam->transform.localPosition.z, 1.74f, 1e-3f);
    wall->setActive(false);
    frames(1);
    EXPECT_NEAR(-cam->transform.localPosition.z, 1.74f + (4 - 1.74f) / 6, 1e-3f);
}

// A wall end or a door edge just beside the line from pivot to camera still pulls the gameplay
// camera in, at once, and the way back out eases.
TEST_F(CameraTest, TheGameplayCameraPullsInAtOnceForEdgesBesideItsLine) {
    CameraController* c = controller();
    frames(1);
    ASSERT_FLOAT_EQ(c->distance, 4);
    hb::SceneObject* edge = box("DoorEdge", {0.2f, 0, -2.05f}, {0.1f, 6, 0.1f}, "Default");
    frames(1);
    EXPECT_NEAR(c->distance, 2 * 0.7f, 0.1f) << "the line misses the edge; the ball does not";
    EXPECT_NEAR(-cam->transform.localPosition.z, c->distance, 1e-4f) << "in at once";
    edge->setActive(false);
    const float in = -cam->transform.localPosition.z;
    frames(1);
    EXPECT_NEAR(-cam->transform.localPosition.z, in + (4 - in) / 6, 1e-3f) << "out by the easing";
}

TEST_F(CameraTest, TheGameplayCameraIgnoresWallsOnOtherLayers) {
    box("Glass", {0, 0, -2.25f}, {6, 6, 0.5f}, "Water");
    CameraController* c = controller();
    frames(1);
    EXPECT_FLOAT_EQ(c->distance, 4);
}

TEST_F(CameraTest, ObjectsFaceTheMainCameraOrTheOneGiven) {
    hb::SceneObject* mainCam = engine->createObject("MainCam");
    mainCam->setTag("MainCamera");
    mainCam->transform.localPosition = {5, 0, 0};
    mainCam->addComponent<hb::Camera>();
    hb::SceneObject* other = engine->createObject("OtherCam");
    other->transform.localPosition = {0, 0, -5};
    auto* otherCam = other->addComponent<hb::Camera>();

    hb::SceneObject* plate = engine->createObject("Plate");
    plate->addComponent<LookAtCamera>();
    hb::SceneObject* once = engine->createObject("Once");
    once->addComponent<LookAtCamera>()->lookOnlyOnAwake = true;
    hb::SceneObject* given = engine->createObject("Given");
    given->addComponent<LookAtCamera>()->lookAtCamera = otherCam;
    frames(1);
    EXPECT_GT(glm::dot(plate->transform.forward(), hb::Vec3(1, 0, 0)), 0.9999f);
    EXPECT_GT(glm::dot(once->transform.forward(), hb::Vec3(1, 0, 0)), 0.9999f);
    EXPECT_GT(glm::dot(given->transform.forward(), hb::Vec3(0, 0, -1)), 0.9999f);

    mainCam->transform.localPosition = {0, 0, 5};
    frames(1);
    EXPECT_GT(glm::dot(plate->transform.forward(), hb::Vec3(0, 0, 1)), 0.9999f) << "follows every frame";
    EXPECT_GT(glm::dot(once->transform.forward(), hb::Vec3(1, 0, 0)), 0.9999f) << "looked once only";
}

} // namespace
