/*
 * Translates the state of the car's wheels and controls into the input fields of the StuntsManager
 * on the same object. onStart looks up both components, and onPhysicsStep does nothing unless both
 * are there. It also times how long no wheel has touched the ground, for the landing rumble.
 */
#include "progression/stunt_sensor.h"

#include "audiofx/vibration.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/wheel_collider.h"
#include "progression/stunts_manager.h"
#include "vehicle/car_system.h"

namespace game {

REFLECT_FIELDS(StuntSensor)

void StuntSensor::onStart() {
    car_ = gameObject().getComponent<CarSystem>();
    stunts_ = gameObject().getComponent<StuntsManager>();
    if (!car_ || !stunts_)
        eng::log::warn("{}: StuntSensor needs a CarSystem and a StuntsManager on its object",
                       gameObject().path());
}

void StuntSensor::onPhysicsStep() {
    CarSystem* car = car_.get();
    StuntsManager* stunts = stunts_.get();
    if (!car || !stunts) return;
    bool rear = false, front = false;
    for (auto& ref : car->Wheels) {
        const eng::WheelCollider* w = ref.get();
        if (!w || !w->isGrounded()) continue;
        if (CarSystem::isRear(*w))
            rear = true;
        else
            front = true;
    }
    // A landing after air time shakes the pad.
    const bool grounded = rear || front;
    // Tested before the timer is cleared below: the first grounded step after 0.8 s in the air
    // rumbles, one after 0.5 s does not.
    if (grounded && airborneSeconds_ >= kRumbleAirSeconds)
        Vibration::rumble(Vibration::kLanding, 0.2f);
    airborneSeconds_ = grounded ? 0 : airborneSeconds_ + engine().time().fixedDeltaTime;
    stunts->BackWheel = rear ? 1 : 0;
    stunts->FrontWheel = front ? 1 : 0;
    stunts->isGrounded = rear || front;
    // Only ever set here; StuntsManager clears it when it handles the take-off.
    if (rear || front) stunts->Grounded = 1;
    stunts->AccelerateTouchButton = car->Accelerate || car->Vertical > 0 ? 1 : 0;
    stunts->DecelerateTouchButton = car->Brake || car->Vertical < 0 ? 1 : 0;
}

}  // namespace game
