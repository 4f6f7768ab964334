/*
 * Builds the view and projection matrices and converts between world positions and window pixels.
 * Both conversions take their size from pixelSize(), which falls back to 1280 x 720 without a
 * renderer. Enabling and disabling add the camera to and remove it from the renderer, which picks
 * the active one.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/renderer.h"

namespace eng {

REFLECT_FIELDS(Camera, fieldOfView, nearClipPlane, farClipPlane, depth, clearFlags, backgroundColor,
               skyColor, horizonColor, groundColor, fogStart, fogEnd)

Camera* Camera::main(const Engine& engine) {
    auto* r = Renderer::of(engine);
    return r ? r->activeCamera() : nullptr;
}

Camera* Camera::main() {
    return Engine::current() ? main(*Engine::current()) : nullptr;
}

Mat4 Camera::viewMatrix() const {
    // Our world is left-handed (z forward), so the view is the left-handed look-at: view
    // space keeps x right, y up, z forward, and nothing is mirrored on screen.
    const Vec3 eye = transform().position();
    return glm::lookAtLH(eye, eye + transform().forward(), transform().up());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Keeps the projection finite whatever the fields hold: near stays above 0 and far beyond
    // near, so near 0.3 with far 0.1 gives far 0.3003.
    const float nearZ = std::max(1e-4f, nearClipPlane);
    const float farZ = std::max(nearZ * 1.001f, farClipPlane);
    const float fov = glm::clamp(fieldOfView, 1.0f, 179.0f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect > 0 ? aspect : 1.0f, nearZ, farZ);
}

glm::ivec2 Camera::pixelSize() const {
    auto* r = Renderer::of(engine());
    return r ? r->drawableSize() : glm::ivec2(1280, 720);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    const glm::ivec2 px = pixelSize();
    const Vec4 view = viewMatrix() * Vec4(world, 1);
    const Vec4 clip = projectionMatrix(float(px.x) / float(px.y)) * view;
    // A point in the camera's own plane has w near 0 and no screen position, so the division is
    // skipped.
    if (std::abs(clip.w) < 1e-8f) return {0, 0, view.z};
    const Vec3 ndc = Vec3(clip) / clip.w;
    // Behind the camera w is negative, which mirrors x and y; callers need to check the sign of z
    // before using them.
    return {(ndc.x * 0.5f + 0.5f) * float(px.x), (ndc.y * 0.5f + 0.5f) * float(px.y), view.z};
}

Ray Camera::screenPointToRay(const Vec2& pixel) const {
    const glm::ivec2 px = pixelSize();
    const float aspect = float(px.x) / float(px.y);
    const float tanHalf = std::tan(glm::radians(glm::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
    const float nx = pixel.x / float(px.x) * 2 - 1;
    const float ny = pixel.y / float(px.y) * 2 - 1;
    // A point on the plane one unit ahead. At 1280 x 720 the pixel (640, 360) gives (0, 0, 1),
    // straight forward.
    const Vec3 local{nx * tanHalf * aspect, ny * tanHalf, 1};
    const Vec3 dir = glm::normalize(transform().rotation() * local);
    // The near distance is measured along the ray, so off-centre rays start slightly in front of
    // the near plane.
    return {transform().position() + dir * nearClipPlane, dir};
}

void Camera::onEnable() {
    if (auto* r = Renderer::of(engine())) r->add(this);
}
void Camera::onDisable() {
    if (auto* r = Renderer::of(engine())) r->remove(this);
}

}  // namespace eng
