/*
 * Joins the scene's car to the driving screen once, at start. The car receives references to the
 * label and slider, so later changes to them come from the car's side and not from here.
 */
#include "dashboard/car_hud.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/slider.h"
#include "vehicle/car_system.h"
#include "vehicle/health.h"

namespace game {

REFLECT_FIELDS(CarHud, HealthBar, DamageLabel)

void CarHud::onStart() {
    CarSystem* car = engine().findFirst<CarSystem>();
    if (!car) {
        eng::log::warn("{}: no car in the scene for the driving screen", gameObject().path());
        return;
    }
    if (DamageLabel) {
        car->DamagePopUp = DamageLabel;
        DamageLabel->setActive(false);
    }
    if (HealthBar) {
        HealthBar->interactable = false;
        HealthBar->minValue = 0;
        // The floor of 1 keeps the slider from getting an empty range when the car's Health is
        // zero or below.
        HealthBar->maxValue = std::max(car->Health, 1.0f);
        HealthBar->setValue(car->Health);
        if (car->health) car->health->HealthSlider = HealthBar;
    }
}

}  // namespace game
