/*
 * Drives two panel fades and a turn towards the viewer from one yes-or-no test made each frame.
 * The result is compared with activeState, and only a change flips alpha, the signed fade rate
 * shared by both panels and kept between frames. onStart has to come first: it derives alpha from
 * activeState, keeps the resting rotation and falls back to the main camera as the viewer.
 */
#include "audiofx/proximity_activate.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas_group.h"

namespace game {

REFLECT_FIELDS(ProximityActivate, distanceActivator, lookAtActivator, distance, activator,
               activeState, target, lookAtCamera, enableInfoPanel, infoIcon, infoPanel)

namespace {

constexpr float kFacing = 0.95f;  // cos of about 18°

// The viewer looks at `point`: its forward within the cone. A viewer standing on the point
// has no direction to it and does not look at it.
bool looksAt(const eng::Transform& viewer, const eng::Vec3& point) {
    const eng::Vec3 delta = point - viewer.position();
    const float len = glm::length(delta);
    // Written as a negation so that a NaN length is rejected too, before the division.
    if (!(len > 1e-6f)) return false;
    return glm::dot(viewer.forward(), delta / len) > kFacing;
}

}  // namespace

void ProximityActivate::onStart() {
    originRotation = transform().rotation();
    targetRotation = originRotation;
    alpha = activeState ? 1.0f : -1.0f;
    if (!activator)
        if (eng::Camera* cam = eng::Camera::main(engine())) activator = &cam->transform();
    if (infoIcon) infoIcon->setActive(bool(infoPanel));
    if (!distanceActivator || !activator)
        eng::log::warn("{}: ProximityActivate has no {} and never activates", gameObject().path(),
                       distanceActivator ? "viewer (no main camera)" : "distanceActivator");
}

bool ProximityActivate::isTargetNear() const {
    if (!distanceActivator || !activator) return false;
    const eng::Vec3 d = distanceActivator->position() - activator->position();
    // Compares squares to spare a root; the strict test means a radius of 0 never activates.
    if (!(glm::dot(d, d) < distance * distance)) return false;
    if (lookAtActivator && looksAt(*activator, lookAtActivator->position())) return true;
    return target && looksAt(*activator, target->transform().position());
}

void ProximityActivate::onFrame() {
    const float dt = engine().time().frameDeltaTime;
    const bool near = isTargetNear();
    if (activeState && !near) {
        activeState = false;
        alpha = -1;
        enableInfoPanel = false;
    } else if (!activeState && near) {
        activeState = true;
        alpha = 1;
    }

    // At a rate of +1 a frame of 0.02 s adds 0.02, so a full fade takes one second.
    if (target) target->alpha = eng::clamp01(target->alpha + alpha * dt);

    if (infoPanel) {
        if (eng::Input::getKeyDown(eng::Key::Space)) enableInfoPanel = !enableInfoPanel;
        // An alpha of −1 clamps to 0, so a Space press while inactive is remembered but shows
        // nothing until activation.
        const float want = enableInfoPanel ? eng::clamp01(alpha) : 0.0f;
        infoPanel->alpha = eng::lerp(infoPanel->alpha, want, eng::clamp01(10 * dt));
    }

    if (lookAtCamera) {
        if (!activeState) {
            targetRotation = originRotation;
        } else if (activator) {
            const eng::Vec3 toViewer = activator->position() - transform().position();
            // Standing on the object there is no direction to face: keep the last aim.
            if (glm::dot(toViewer, toViewer) > 1e-12f) targetRotation = eng::lookRotation(toViewer);
        }
        // The share turned is the frame time itself: 0.02 s closes 2% of the remaining angle.
        transform().setRotation(
            glm::slerp(transform().rotation(), targetRotation, eng::clamp01(dt)));
    }
}

}  // namespace game
