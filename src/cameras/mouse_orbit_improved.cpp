/*
 * Builds the pose anew late in each frame from two stored angles and the target's position;
 * without a target the axes are not read and nothing moves.
 */
#include "cameras/mouse_orbit_improved.h"

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/cursor.h"

namespace game {

REFLECT_FIELDS(MouseOrbitImproved, target, distance, xSpeed, ySpeed, yMinLimit, yMaxLimit,
               distanceMin, distanceMax)

void MouseOrbitImproved::onStart() {
    const eng::Vec3 e = transform().eulerAngles();
    x = e.y;
    y = e.x;
    eng::Cursor::setVisible(false);
    if (auto* body = gameObject().getComponent<eng::Rigidbody>()) body->freezeRotation = true;
}

void MouseOrbitImproved::onLateFrame() {
    if (!target) return;
    // At the defaults an axis value of 1 gives 120 × 5 × 0.02 = 12° of yaw, but 2.4° of pitch,
    // which does not scale with distance.
    x += eng::Input::getAxis("Mouse X") * xSpeed * distance * 0.02f;
    y -= eng::Input::getAxis("Mouse Y") * ySpeed * 0.02f;
    const eng::Quat rotation = eng::eulerToQuat({y, x, 0});
    const eng::Vec3 position = rotation * eng::Vec3(0, 0, -distance) + target->position();
    transform().setPositionAndRotation(position, rotation);
}

}  // namespace game
