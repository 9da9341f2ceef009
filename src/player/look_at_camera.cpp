/*
 * Turns the object towards a camera through LookCam(), which lookOnlyOnAwake assigns to either
 * start() or update().
 */
#include "player/look_at_camera.h"

#include "engine/scene/object.h"
#include "engine/scene/registry.h"

void LookAtCamera::start() {
    // Looked up once, so a main camera that appears later is not picked up.
    if (!lookAtCamera) lookAtCamera = hb::Camera::main();
    if (lookOnlyOnAwake) LookCam();
}

void LookAtCamera::update() {
    if (!lookOnlyOnAwake) LookCam();
}

void LookAtCamera::LookCam() {
    // A camera destroyed or never found leaves the object as it is.
    if (hb::Camera* cam = lookAtCamera.get()) transform().lookAt(cam->transform().position(), {0, 1, 0});
}

HB_TYPE(LookAtCamera) {
    t.field("lookAtCamera", &LookAtCamera::lookAtCamera);
    t.field("lookOnlyOnAwake", &LookAtCamera::lookOnlyOnAwake);
    t.method("LookCam", &LookAtCamera::LookCam);
}
