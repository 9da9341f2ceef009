// render/camera: perspective cameras and the projection maths the game also uses (screen
// positions of world points).
//
// A camera looks along its object's +Z with +Y up; +X shows to the right of the screen.
// The renderer draws through one camera per frame: the enabled camera on an active object with
// the highest depth (ties go to the main camera). The main camera is the one flagged isMain or
// tagged "MainCamera"; Camera::main() finds it.
// Depends on the scene core.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"

namespace hb {

class Transform;

class Camera : public Behaviour {
public:
    float fieldOfView = 60; // vertical, degrees
    // > 0: on a screen narrower than this aspect (width / height: a phone held upright), the
    // vertical field of view widens so the picture keeps the width it has at this aspect and a
    // model framed for landscape still fits across. 0: the vertical field of view holds.
    float fitAspect = 0;
    float nearClipPlane = 0.3f; // metres
    float farClipPlane = 1000;  // metres
    Color clearColor{0.19f, 0.30f, 0.47f, 1};
    bool isMain = false; // main camera even without the "MainCamera" tag
    float depth = 0;     // the highest-depth active camera draws the frame
    // Post-processing: colour grading and bloom over this camera's picture.
    bool postProcessing = false;
    float bloomIntensity = 0.6f; // 0 = no bloom
    float bloomThreshold = 0.8f; // brightness (0..1+) where glow starts
    float exposure = 1;
    float contrast = 1.05f;
    float saturation = 1.1f;
    Color tint{1, 1, 1, 1};
    // A camera on a rig (parented to the pivot it orbits, at the player): surfaces between the
    // camera and the pivot are drawn with a dithered hole in them, so a door leaf or the end of
    // a wall does not hide the player. Floors and tops stay whole.
    bool fadeOccluders = false;

    bool isMainCamera() const;
    // The active, enabled main camera, or nullptr.
    static Camera* main();

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // The vertical field of view (degrees) drawn at ASPECT, after fitAspect.
    float verticalFov(float aspect) const;
    // Pixels from the bottom-left of a WIDTH × HEIGHT screen; z = metres in front of the camera
    // (negative: behind it, x and y then meaningless).
    Vec3 worldToScreenPoint(const Vec3& world, float width, float height) const;
};

// World → camera space (camera at the origin looking along +Z, +Y up, +X right); scale ignored.
Mat4 cameraViewMatrix(const Vec3& position, const Quat& rotation);
// Camera space → clip space for a +Z-forward camera (depth -1..1, as OpenGL expects). Out of
// range values are brought back (fov 1..179 degrees, near > 0, far > near).
Mat4 perspectiveMatrix(float fovYDegrees, float aspect, float nearPlane, float farPlane);
// Pixels from the bottom-left; z = depth in front of the camera.
Vec3 projectToScreen(const Mat4& viewProj, const Mat4& view, const Vec3& world, float width, float height);

} // namespace hb
