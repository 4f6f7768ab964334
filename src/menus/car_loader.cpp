/*
 * Turns the stored car number into one active car. onCreate reads the number before onStart can
 * use it, and choose compares it with each entry's Number, not with its position in the list.
 */
#include "menus/car_loader.h"

#include "persistence/preferences.h"
#include "platform/core/engine.h"
#include "platform/rig/virtual_camera.h"

namespace game {

REFLECT_FIELDS(CarLoader, vehicles, ChoosedVehicleNumber, VirtualCam, MainMenu)
void CarLoader::onCreate() {
    // The field's own value is the fallback, so the scene's number holds while nothing is stored.
    ChoosedVehicleNumber = Preferences::get(keys::pref::Car, ChoosedVehicleNumber);
}

void CarLoader::onStart() {
    if (!MainMenu) choose();
}

void CarLoader::onFrame() {
    ChoosedVehicleNumber = Preferences::get(keys::pref::Car, ChoosedVehicleNumber);
    if (MainMenu) choose();
}

void CarLoader::choose() {
    for (const Vehicles& v : vehicles) {
        if (!v.Car) continue;
        if (v.Number == ChoosedVehicleNumber) {
            if (!v.Car->activeSelf()) v.Car->setActive(true);
            // Only a level wires the camera.
            if (MainMenu || !VirtualCam) continue;
            if (auto* cam = VirtualCam->getComponent<eng::VirtualCamera>()) {
                cam->follow = &v.Car->transform();
                cam->lookAt = v.CamLookPoint ? &v.CamLookPoint->transform() : nullptr;
            }
        } else if (MainMenu) {
            // The menu hides cars instead of destroying them, because a later choice may need them
            // again.
            if (v.Car->activeSelf()) v.Car->setActive(false);
        } else {
            engine().destroy(v.Car.get());
        }
    }
}

}  // namespace game
