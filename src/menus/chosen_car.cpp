/*
 * Swaps the player's car in a scene document before the scene is built from it. The filter set at
 * the bottom passes documents to withChosenCar, which returns either the same pointer or a new
 * patched document; the one passed in is const and stays unchanged.
 */
#include "menus/chosen_car.h"

#include "persistence/preferences.h"
#include "platform/app/facility.h"
#include "platform/core/log.h"
#include "platform/data/scene_manager.h"
#include "vehicle/car_choice.h"

namespace game {

std::shared_ptr<const eng::Json> withChosenCar(const std::string& sceneName,
                                               std::shared_ptr<const eng::Json> document) {
    // Without the has test an unset preference would read as 0 below and force the first car on
    // the scene.
    if (!document || !Preferences::has(keys::pref::Car)) return document;
    auto cars = CarChoice::templates();
    if (!cars) return document;
    const int n = Preferences::get(keys::pref::Car, 0);
    if (n < 0 || n >= int(cars.value().size())) {
        eng::log::warn("scene \"{}\": the stored car {} is not one of the {} cars", sceneName, n,
                       cars.value().size());
        return document;
    }
    auto patched = CarChoice::withCar(*document, cars.value()[size_t(n)]);
    if (!patched) return document;  // no car to swap in this scene
    return std::make_shared<const eng::Json>(std::move(patched.value()));
}

}  // namespace game

// With the scene manager (0) and before anything loads a scene.
FD_FACILITY("menu-car-choice", 910, [](eng::Engine& e, const eng::Options&) {
    // Without a scene manager no filter is set.
    if (auto* scenes = eng::SceneManager::of(e)) scenes->setDocumentFilter(game::withChosenCar);
    return true;
})
