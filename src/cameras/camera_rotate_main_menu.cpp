/*
 * Turns its object by yaw alone, reading the current angles back each time and adding to them, so
 * the random start offset carries through.
 */
#include "cameras/camera_rotate_main_menu.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(CameraRotateMainMenu, CameraMovementSpeed)

void CameraRotateMainMenu::onStart() {
    SelectedRotation = float(eng::Random::range(-180, 180));
    eng::Vec3 e = transform().eulerAngles();
    e.y += SelectedRotation;
    transform().setEulerAngles(e);
}

void CameraRotateMainMenu::onPhysicsStep() {
    eng::Vec3 e = transform().eulerAngles();
    // At 3° per second a step of 0.02 s adds 0.06°.
    e.y += CameraMovementSpeed * engine().time().fixedDeltaTime;
    transform().setEulerAngles(e);
}

}  // namespace game
