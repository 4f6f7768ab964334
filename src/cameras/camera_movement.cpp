/*
 * Places a rig on its pivot and then eases the camera in local space, once per physics step and
 * only while all three references are set.
 */
#include "cameras/camera_movement.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(CameraMovement, FollowPoint, RotatePoint, Camera, SmoothTime, RotationSmoothTime,
               LookAt)

void CameraMovement::onPhysicsStep() {
    if (!FollowPoint || !RotatePoint || !Camera) return;
    AdjustPosition();
    AdjustCam();
}

void CameraMovement::AdjustPosition() {
    transform().setPosition(RotatePoint->position());
}

void CameraMovement::AdjustCam() {
    eng::Transform& cam = *Camera;
    const float t1 = std::clamp(SmoothTime, 0.0f, 1.0f);
    const eng::Vec3 lp = cam.localPosition();
    cam.setLocalPosition(lp + (FollowPoint->localPosition() - lp) * t1);
    // Runs before the rotation is read below, so the blend starts from the facing pose.
    if (LookAt) cam.lookAt(RotatePoint->position(), eng::kUp);
    const float t2 = std::clamp(RotationSmoothTime, 0.0f, 1.0f);
    // Normalised linear blend of the quaternions, the shorter way round.
    eng::Quat a = cam.localRotation(), b = RotatePoint->localRotation();
    // A quaternion and its negative are the same rotation, so flipping b changes the path but not
    // the goal.
    if (glm::dot(a, b) < 0) b = -b;
    cam.setLocalRotation(glm::normalize(a * (1 - t2) + b * t2));
}

}  // namespace game
