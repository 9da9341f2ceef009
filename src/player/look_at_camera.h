// player/look_at_camera: turns an object (a name plate, a marker) to face a camera: its forward
// axis points at the camera's position with world up as up. Every frame, or only once before
// its first frame when lookOnlyOnAwake. With no camera assigned it faces the scene's main camera.
// Depends on engine render (Camera) and the scene core.
#pragma once

#include "engine/render/camera.h"
#include "engine/scene/behaviour.h"

class LookAtCamera : public hb::Behaviour {
public:
    hb::Ref<hb::Camera> lookAtCamera; // the camera to face; empty: the main camera (scene-set)
    bool lookOnlyOnAwake = false;     // face it once at the start and then stay put

    void start() override;
    void update() override;

    void LookCam();
};
