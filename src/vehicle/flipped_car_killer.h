#pragma once
// FlippedCarKiller: on a trigger volume of the car that only the ground reaches when the
// car lies on its roof or side. While something that is not the player's car is inside
// and the car is almost at rest (3 m/s or less), it counts a step every 0.8 s of real
// time; when a sixth step falls due the car's hit points go to 0 and the failure
// hand-off (Health) ends the run. Faster than 3 m/s the count pauses; anything leaving
// the volume starts it again from 0. Main thread only.
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace game {

class CarSystem;

class FlippedCarKiller : public eng::Component {
  public:
    float Magnitude = 0;        ///< the car's speed, m/s, copied every frame
    float Count = 0;            ///< steps counted so far
    bool Counted = true;        ///< ready to count the next step
    bool CountAllowed = false;  ///< something other than the player is inside

    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    void onFrame() override;

  private:
    eng::Sequence CountNext();
    eng::Ref<CarSystem> car_;
};

}  // namespace game
