#pragma once
// StuntSensor: feeds the StuntsManager on the same object every physics step, before its
// flip check: which of the car's wheels touch the ground (rear wheels: BackWheel, front
// wheels: FrontWheel, any wheel: isGrounded, and Grounded set to 1 on the ground) and
// which pedal the driver holds (the touch pedals, or the throttle axis pushed forward or
// back). It must come before the StuntsManager in the object's component list. A landing
// after at least 0.75 s in the air rumbles the game pad. Main thread only.
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace game {

class CarSystem;
class StuntsManager;

class StuntSensor : public eng::Component {
  public:
    void onStart() override;
    void onPhysicsStep() override;

    static constexpr float kRumbleAirSeconds = 0.75f;

  private:
    float airborneSeconds_ = 0;
    eng::Ref<CarSystem> car_;
    eng::Ref<StuntsManager> stunts_;
};

}  // namespace game
