#pragma once
// TouchInput: the on-screen driving controls of a touch platform. The gas, brake,
// handbrake and gear-toggle buttons call the operations below from their pointer events
// (bound in the scene); every frame it produces the steering input by tilt, by the
// on-screen steering wheel or by the left/right buttons, as the stored touch layout says
// (0 tilt, 5 wheel, anything else buttons). The stored "Senstivity" and "TouchLayout" are
// read once at creation, so a change takes effect with the next level load.
// Sits on the car object beside CarSystem and SteeringWheel. Main thread only.
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class Text;
}

namespace game {

class CarSystem;
class SteeringWheel;

class TouchInput : public eng::Component {
  public:
    eng::Ref<eng::Text> GearText;  ///< shows "D" or "R"
    bool Drive = true;             ///< gear toggle: drive (true) or reverse

    /// Gas pedal: the car accelerates while pressed; releasing it in a forward gear at
    /// 15 km/h or more backfires.
    void Gas(bool Pressed);
    /// Foot brake.
    void Brake(bool Pressed);
    /// Handbrake: a torque of 1 until the next input read, and the handbrake flags.
    void Handbrake(bool Pressed);
    /// Drive / reverse toggle.
    void ChangeGear();
    /// The steering buttons: −1 left, +1 right, 0 released.
    void Steer(int Direction);

    void onCreate() override;
    void onFrame() override;

    /// The button-steering value of the moment.
    float steeringValue() const { return steeringangle; }
    int layout() const { return Touchlayout; }
    float sensitivity() const { return Senstivity; }

  private:
    eng::Ref<CarSystem> carSystem;
    eng::Ref<SteeringWheel> steeringWheel;
    int SteeringDirection = 0;
    float Senstivity = 0.75f;
    float steeringangle = 0;
    int Touchlayout = 0;
};

}  // namespace game
