#pragma once
// A rig follower: every physics step the rig jumps onto the pivot, and the camera eases
// towards the follow point's local position and the pivot's local rotation by fixed
// fractions per step (not scaled by time).
#include "platform/core/component.h"

namespace game {

class CameraMovement : public eng::Component {
  public:
    eng::Ref<eng::Transform> FollowPoint;  ///< its local position is the camera's target
    eng::Ref<eng::Transform> RotatePoint;  ///< the pivot; its local rotation is the target rotation
    eng::Ref<eng::Transform> Camera;       ///< the camera that is moved
    float SmoothTime = 0.4f;               ///< share of the position gap closed per step, 0..1
    float RotationSmoothTime = 0.4f;       ///< share of the rotation gap closed per step, 0..1
    bool LookAt = false;                   ///< face the pivot before the rotation blend

    void onPhysicsStep() override;
    void AdjustPosition();
    void AdjustCam();
};

}  // namespace game
