#include "vehicle/car_input.h"

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/input/input.h"
#include "vehicle/car_system.h"

namespace game {

REFLECT_FIELDS(CarInput, carSystem, inputType)

void CarInput::onStart() {
    inputType = engine().config().touchMode ? InputType::Touch : InputType::PC;
}

void CarInput::GetInput() {
    CarSystem* car = carSystem.get();
    if (!car || !car->InputAllowed) return;

    // Runs with either kind of input: the held "Handbrake" button or the held touch HAND.
    car->handBrake =
        eng::Input::getButton("Handbrake") || car->touchHandbrake ? car->brakeTorque : 0;

    const bool touch = inputType == InputType::Touch;
    if (!touch) {
        car->Vertical = eng::Input::getAxis("Vertical");
        car->Horizontal = eng::Input::getAxis("Horizontal");
        if (car->Vertical > 0) Forward = true;
        if (car->Vertical == 0 && Forward) {
            Forward = false;
            if (car->kph >= 15) car->backFireBurst();
        }
    }

    if (!car->GameOver && car->HaveNitrous) {
        if (eng::Input::getButtonDown("Nitrous")) car->NitrousAllowed = true;
        if (eng::Input::getButtonUp("Nitrous")) car->NitrousAllowed = false;
    }

    // A car without a speed limit steers with its high-speed angle once it moves.
    const float t =
        car->MaxSpeed > 0 ? eng::clamp01(car->kph / car->MaxSpeed) : (car->kph > 0 ? 1.0f : 0.0f);
    const float L = eng::lerp(car->lowSpeedAngle, car->highSpeedAngle, t);
    // The car's Senstivity applies to touch steering only.
    car->angle =
        touch ? car->Horizontal * car->Senstivity * L : eng::Input::getAxis("Horizontal") * L;
}

}  // namespace game
