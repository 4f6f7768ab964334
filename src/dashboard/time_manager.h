#pragma once
// TimeManager: the ramps of the level's time control, one step per call, on real frame
// time. SlowMotion lowers the time scale by SlowDownFactor per real second down to 0.2 and
// keeps the physics step at time scale × 0.02 s, so the car still gets 50 steps per real
// second. NormalMotion raises it back towards 1 and leaves the physics step as slow
// motion left it. Main thread only.
#include "platform/core/component.h"

namespace game {

class TimeManager final : public eng::Component {
  public:
    float SlowDownFactor = 0.05f;  ///< time-scale change per real second
    float SlowDownLength = 0.2f;   ///< for designers; no step reads it

    void SlowMotion();
    void NormalMotion();
};

}  // namespace game
