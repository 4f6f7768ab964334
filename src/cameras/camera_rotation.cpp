/*
 * Turns the first touch into yaw and pitch. The Began phase records the finger's position and both
 * angles, and each Moved phase computes new angles from that record instead of adding to the last
 * result.
 */
#include "cameras/camera_rotation.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/data/reflect.h"
#include "platform/input/input.h"
#include "platform/ui/ui_system.h"

namespace game {

REFLECT_FIELDS(CameraRotation, xAngle, yAngle, ySpeed, yMinLimit, yMaxLimit, CanRotate)
REFLECT_METHODS(CameraRotation, Rotate, DontRotate)

void CameraRotation::onFrame() {
    if (!CanRotate || eng::Input::touchCount() < 1) return;
    const eng::Touch t = eng::Input::getTouch(0);
    if (t.phase == eng::TouchPhase::Began) {
        firstpoint = t.position;
        xAngTemp = xAngle;
        yAngTemp = yAngle;
    }
    if (t.phase != eng::TouchPhase::Moved) return;
    secondpoint = t.position;
    const eng::UiSystem* ui = eng::UiSystem::of(engine());
    const eng::Vec2 screen = ui ? ui->screenSize() : eng::Vec2(1920, 1080);
    // Half a screen up, 540 of 1080, gives −45°.
    yAngle = yAngTemp + (secondpoint.y - firstpoint.y) * -90.f / screen.y;
    // The speed term counts for this frame only; the next move starts again from the drag.
    if (t.deltaTime > 0)
        yAngle += -0.00001f * (glm::length(t.deltaPosition) / t.deltaTime) * t.deltaPosition.y *
                  ySpeed * engine().time().deltaTime();
    yAngle = std::clamp(yAngle, yMinLimit, yMaxLimit);
    float d = (secondpoint.x - firstpoint.x) * 180.f / screen.x;
    // Tested on the clamped pitch, so the default limits of −20 and 80 never flip the drag.
    if (yAngle > 90 && yAngle < 270) d = -d;
    float x = xAngTemp + d;
    // 350 + 20 wraps to 10, and exactly 0 becomes 360.
    if (x <= 0)
        x += 360;
    else if (x > 360)
        x -= 360;
    xAngle = x;
    transform().setEulerAngles({yAngle, xAngle, 0});
}

}  // namespace game
