#pragma once
// MouseOrbitImproved: a pointer-driven orbit at a fixed distance around a target. Before
// its first frame it takes the object's yaw and pitch, hides the mouse cursor for good and
// freezes the rotation of its own rigid body, if any. Late in every frame the "Mouse X" and
// "Mouse Y" axes turn it; the pitch and distance limits are carried for designers only, so
// the pitch can pass straight up.
#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace game {

class MouseOrbitImproved final : public eng::Component {
  public:
    eng::Ref<eng::Transform> target;
    float distance = 5;
    float xSpeed = 120, ySpeed = 120;
    float yMinLimit = -20, yMaxLimit = 80;
    float distanceMin = 0.5f, distanceMax = 15;

    void onStart() override;
    void onLateFrame() override;

  private:
    float x = 0, y = 0;
};

}  // namespace game
