#pragma once
// A fixed-offset chase camera: trails the object named "Player" at the world-space offset
// it had at the start, closing a share of the gap each physics step, and turns to face it.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game {

class CameraController : public eng::Component {
  public:
    eng::Ref<eng::GameObject> Player;  ///< overwritten at start by the object named "Player"
    float SmoothSpeed = 10;            ///< follow rate per second of physics time

    void onStart() override;
    void onPhysicsStep() override;

  private:
    eng::Vec3 offset{0};  // world-space displacement from the player, captured at start
};

}  // namespace game
