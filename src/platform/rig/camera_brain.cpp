/*
 * Each late frame picks one virtual camera, advances only that one, and eases this object's
 * transform from its pose at the last switch towards the camera's moving pose.
 */
#include "platform/rig/camera_brain.h"

#include "platform/core/engine.h"
#include "platform/render/camera.h"

namespace eng {

REFLECT_FIELDS(CameraBrain, blendTime, ignoreTimeScale)

void CameraBrain::onLateFrame() {
    const float dt =
        ignoreTimeScale ? engine().time().unscaledDeltaTime : engine().time().deltaTime();
    VirtualCamera* best = nullptr;
    // The list spans all engines, so other engines' cameras are skipped.
    for (VirtualCamera* v : VirtualCamera::enabledCameras())
        if (&v->engine() == &engine() && (!best || v->priority >= best->priority)) best = v;
    if (!best) return;
    if (best != live_.get()) {
        // Starting from the brain's own pose avoids a jump when a switch interrupts a blend.
        blendFromPos_ = transform().position();
        blendFromRot_ = transform().rotation();
        // Read before live_ changes: the first camera cuts in without a blend.
        blendLeft_ = live_ ? blendTime : 0;
        live_ = best;
    }
    if (dt > 0) best->advance(dt);
    Vec3 pos = best->transform().position();
    Quat rot = best->transform().rotation();
    if (blendLeft_ > 0 && blendTime > 0) {
        blendLeft_ = std::max(0.0f, blendLeft_ - dt);
        // With blendTime 0.5 and 0.125 left, t is 0.75 and s about 0.84.
        const float t = 1 - blendLeft_ / blendTime;
        const float s = t * t * (3 - 2 * t);  // ease in and out
        pos = glm::mix(blendFromPos_, pos, s);
        rot = glm::slerp(blendFromRot_, rot, s);
    }
    transform().setPositionAndRotation(pos, rot);
    if (Camera* cam = gameObject().getComponent<Camera>()) cam->fieldOfView = best->fieldOfView;
}

}  // namespace eng
