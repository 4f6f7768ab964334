#pragma once
// CameraRotation: a one-finger orbit of the pivot that carries a camera (the car stand's
// view). While CanRotate is set, the first touch's displacement since it began turns the
// pivot: a full-width drag is half a turn of yaw, a full-height drag 90° of pitch (dragging
// up lowers the pitch), plus a one-frame pitch term from the finger's speed. The pitch is
// held to yMinLimit..yMaxLimit and the yaw kept in (0, 360]; the yaw drag flips while the
// view is upside down (pitch between 90 and 270).
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game {

class CameraRotation final : public eng::Component {
  public:
    float xAngle = 0;  ///< yaw, degrees, in (0, 360]
    float yAngle = 0;  ///< pitch, degrees
    float ySpeed = 1;
    float yMinLimit = -20, yMaxLimit = 80;
    bool CanRotate = true;

    void Rotate() { CanRotate = true; }
    void DontRotate() { CanRotate = false; }
    void onFrame() override;

  private:
    float xAngTemp = 0, yAngTemp = 0;
    eng::Vec2 firstpoint{0}, secondpoint{0};
};

}  // namespace game
