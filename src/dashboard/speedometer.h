#pragma once
// Speedometer: on the driving screen, the car's speed as a needle and a number and its
// gear as a letter or digit. Every frame: the needle (SpeedArrow) turns clockwise by one
// degree per 2.08 km/h with no stop; the number is the speed rounded to a whole km/h (a
// half away from zero); the gear reads "P" once the run has failed, "N" in neutral, "R" in
// reverse, else the gear number. Without a car in the scene everything stays as it is.
// Main thread only.
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class Text;
}

namespace game {

class CarSystem;

class Speedometer : public eng::Component {
  public:
    eng::Ref<eng::Text> SpeedText;
    eng::Ref<eng::Text> GearText;
    eng::Ref<eng::GameObject> SpeedArrow;

    /// The labels for a speed and a gear, as the speedometer writes them.
    static std::string speedLabel(float kph);
    static std::string gearLabel(int gear, bool gameOver);

    void onFrame() override;

  private:
    float kph = 0;
    eng::Ref<CarSystem> car_;
};

}  // namespace game
