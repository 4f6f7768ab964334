#pragma once
// Sits on the real camera: every late frame it advances the live virtual camera (the
// enabled one with the highest priority; the later enabled wins a tie) and copies its pose
// onto its own transform (and its field of view onto the Camera beside it, if any),
// blending over `blendTime` when the live camera changes.
#include "platform/core/component.h"
#include "platform/rig/virtual_camera.h"

namespace eng {

class CameraBrain : public Component {
  public:
    float blendTime = 0.5f;  ///< seconds of game time to blend to a new live camera
    /// Updates even while the game is paused (real time), e.g. for menu cameras.
    bool ignoreTimeScale = false;

    VirtualCamera* liveCamera() const { return live_.get(); }
    void onLateFrame() override;

  private:
    Ref<VirtualCamera> live_;
    Vec3 blendFromPos_{0};
    Quat blendFromRot_{1, 0, 0, 0};
    float blendLeft_ = 0;
};

}  // namespace eng
