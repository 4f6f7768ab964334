#include "vehicle/touch_input.h"

#include "persistence/save_files.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/ui/text.h"
#include "vehicle/car_input.h"
#include "vehicle/car_system.h"
#include "vehicle/steering_wheel.h"

namespace game {

REFLECT_FIELDS(TouchInput, GearText, Drive)
REFLECT_METHODS(TouchInput, Gas, Brake, Handbrake, ChangeGear, Steer)

namespace {
constexpr int kTiltLayout = 0;
constexpr int kWheelLayout = 5;
}  // namespace

void TouchInput::onCreate() {
    carSystem = gameObject().getComponent<CarSystem>();
    steeringWheel = gameObject().getComponent<SteeringWheel>();
    Senstivity = SaveFiles::load(keys::save::Senstivity, 0.75f);
    Touchlayout = SaveFiles::load(keys::save::TouchLayout, 0);
    if (!carSystem)
        eng::log::warn("{}: TouchInput needs a CarSystem on the same object", gameObject().path());
}

void TouchInput::onFrame() {
    CarSystem* car = carSystem.get();
    // On a keyboard platform the steering comes from the "Horizontal" axis alone; the
    // touch layouts would only overwrite it.
    if (!car || !car->carInput || car->carInput->inputType != CarInput::InputType::Touch) return;
    if (Touchlayout == kTiltLayout) {
        // Not clamped: a strong tilt with a high sensitivity steers beyond full lock input.
        car->Horizontal = eng::Input::acceleration().x * (Senstivity + 1);
    } else if (Touchlayout == kWheelLayout) {
        car->Horizontal = steeringWheel ? steeringWheel->GetClampedValue() : 0.0f;
    } else {
        // The step is per frame, not per second; the value may pass ±1 by less than one
        // step for a frame before it is pinned there.
        const int d = SteeringDirection;
        const float s = Senstivity;
        if (d > 0) {
            if (steeringangle < 1)
                steeringangle += s / 20 + float(1 - d);
            else
                steeringangle = 1;
        } else if (d < 0) {
            if (steeringangle > -1)
                steeringangle += float(d + 1) - s / 20;
            else
                steeringangle = -1;
        } else {
            steeringangle = 0;
        }
        car->Horizontal = steeringangle;
    }
}

void TouchInput::Gas(bool Pressed) {
    CarSystem* car = carSystem.get();
    if (!car) return;
    if (Pressed) {
        car->Accelerate = true;
        return;
    }
    car->Accelerate = false;
    if (car->CurrentGear > 0 && car->kph >= 15) car->backFireBurst();
}

void TouchInput::Brake(bool Pressed) {
    if (CarSystem* car = carSystem.get()) car->Brake = Pressed;
}

void TouchInput::Handbrake(bool Pressed) {
    CarSystem* car = carSystem.get();
    if (!car) return;
    // Held, it holds: the input read of every frame keeps the handbrake on until HAND is
    // let go (it used to take the handbrake away again at the next read).
    car->touchHandbrake = Pressed;
    car->handBrake = Pressed ? car->brakeTorque : 0.0f;
    car->Handbraking = Pressed;
    car->RealHandbrake = Pressed;
}

void TouchInput::ChangeGear() {
    eng::log::info("Movement Direction Changed");
    CarSystem* car = carSystem.get();
    eng::Text* label = GearText.get();
    if (Drive) {
        eng::log::info("Movement Direction Changed To Reverse");
        if (car) car->Forward = false;
        if (label) label->text = "R";
        Drive = false;
    } else {
        eng::log::info("Movement Direction Changed To Drive");
        if (car) car->Forward = true;
        if (label) label->text = "D";
        Drive = true;
    }
}

void TouchInput::Steer(int Direction) {
    SteeringDirection = Direction;
}

}  // namespace game
