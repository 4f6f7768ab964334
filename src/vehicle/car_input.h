#pragma once
// CarInput: reads keyboard-style input (the named axes "Vertical" and "Horizontal" and
// the buttons "Handbrake" and "Nitrous", which the bindings map to keys and game pads)
// into the input fields of its CarSystem, and computes the steer angle for both kinds of
// input. CarSystem calls GetInput() once at the start of its frame work. On a touch
// platform (--touch) the throttle and steering come from TouchInput instead.
// Lifetime: the car object's. Main thread only.
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace game {

class CarSystem;

class CarInput : public eng::Component {
  public:
    enum class InputType : int32_t { PC = 0, Touch = 1 };

    eng::Ref<CarSystem> carSystem;
    InputType inputType = InputType::PC;  ///< overwritten before the first frame

    /// Fills the car's Vertical, Horizontal, angle, handBrake and NitrousAllowed.
    void GetInput();

    void onStart() override;

  private:
    bool Forward = false;  // the throttle was positive; its release may backfire
};

REFLECT_ENUM(CarInput::InputType, PC, Touch)

}  // namespace game
