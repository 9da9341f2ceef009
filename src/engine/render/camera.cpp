/*
 * Turns a camera's transform and lens fields into view and projection matrices, and those into
 * pixel positions. The members gather the camera's values and pass them to free functions that
 * work on plain numbers. Nothing is cached, so each call follows the current transform and fields.
 */
#include "engine/render/camera.h"

#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace hb {

Mat4 cameraViewMatrix(const Vec3& position, const Quat& rotation) {
    const Mat4 world = glm::translate(Mat4(1), position) * glm::mat4_cast(rotation);
    return glm::inverse(world);
}

Mat4 perspectiveMatrix(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    // Content can hold any numbers; keep the matrix finite.
    const float fov = std::isfinite(fovYDegrees) ? std::clamp(fovYDegrees, 1.f, 179.f) : 60.f;
    const float n = std::isfinite(nearPlane) && nearPlane > 1e-4f ? nearPlane : 0.01f;
    // A far plane at or before the near one would break the depth division; near 0.3 with far 0.2
    // gives far 300.
    const float f = std::isfinite(farPlane) && farPlane > n * 1.001f ? farPlane : n * 1000;
    return glm::perspectiveLH_NO(glm::radians(fov), aspect > 0 && std::isfinite(aspect) ? aspect : 1.f, n, f);
}

Vec3 projectToScreen(const Mat4& viewProj, const Mat4& view, const Vec3& world, float width, float height) {
    const Vec4 clip = viewProj * Vec4(world, 1);
    // Taken from the view matrix because depth after the perspective divide is not linear in
    // metres.
    const float z = (view * Vec4(world, 1)).z;
    // A point level with the camera has w near 0 and no screen position, so x and y become 0.
    if (std::abs(clip.w) < 1e-8f) return {0, 0, z};
    const Vec2 ndc = Vec2(clip) / clip.w;
    // Maps -1..1 to pixels: ndc.x 0.5 on a width of 800 gives 600.
    return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, z};
}

bool Camera::isMainCamera() const {
    return isMain || object().compareTag("MainCamera");
}

Camera* Camera::main() {
    Engine* e = Engine::currentOrNull();
    if (!e) return nullptr;
    std::vector<Camera*> all;
    e->findObjectsOfType(all);
    // The first match wins; depth is not compared here.
    for (Camera* c : all)
        if (c->enabled() && c->isMainCamera()) return c;
    return nullptr;
}

Mat4 Camera::viewMatrix() const {
    return cameraViewMatrix(transform().position(), transform().rotation());
}

float Camera::verticalFov(float aspect) const {
    // The negated tests also catch NaN, which falls back to the plain field of view.
    if (!(fitAspect > 0) || !(aspect > 0) || aspect >= fitAspect) return fieldOfView;
    // Keeps tan(fov / 2) * aspect, the half width of the picture, constant. With fieldOfView 60,
    // fitAspect 1.6 and aspect 0.8, the tangent doubles from 0.577 to 1.155, giving about 98
    // degrees.
    const float halfTan =
        std::tan(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)) * 0.5f) * fitAspect / aspect;
    return std::min(150.f, glm::degrees(2.f * std::atan(halfTan)));
}

Mat4 Camera::projectionMatrix(float aspect) const {
    return perspectiveMatrix(verticalFov(aspect), aspect, nearClipPlane, farClipPlane);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, float width, float height) const {
    const Mat4 view = viewMatrix();
    return projectToScreen(projectionMatrix(height > 0 ? width / height : 1.f) * view, view, world, width,
                           height);
}

} // namespace hb

using hb::Camera;
// No ranges are given here; perspectiveMatrix corrects the lens values at use.
HB_TYPE(Camera) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("fitAspect", &Camera::fitAspect);
    t.field("nearClipPlane", &Camera::nearClipPlane);
    t.field("farClipPlane", &Camera::farClipPlane);
    t.field("clearColor", &Camera::clearColor);
    t.field("isMain", &Camera::isMain);
    t.field("depth", &Camera::depth);
    t.field("postProcessing", &Camera::postProcessing);
    t.field("bloomIntensity", &Camera::bloomIntensity);
    t.field("bloomThreshold", &Camera::bloomThreshold);
    t.field("exposure", &Camera::exposure);
    t.field("contrast", &Camera::contrast);
    t.field("saturation", &Camera::saturation);
    t.field("tint", &Camera::tint);
    t.field("fadeOccluders", &Camera::fadeOccluders);
}
