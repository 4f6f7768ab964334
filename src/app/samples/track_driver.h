#pragma once
// A sample component for the TestTrack scene: drives its object round a closed list of
// waypoints at a steady speed, turned to face where it goes (no physics), and lays skid
// marks in the tight turns. Stands in for the real car until the vehicle is in.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace eng {
class TrailRenderer;
}

namespace app {

class TrackDriver : public eng::Component {
  public:
    std::vector<eng::Vec3> waypoints;
    float speed = 12;  ///< metres per second of game time
    /// Trails that emit while the heading turns faster than `skidTurnRate` degrees per second.
    std::vector<eng::Ref<eng::TrailRenderer>> skidmarks;
    float skidTurnRate = 25;

    void onStart() override;
    void onFrame() override;

  private:
    size_t next_ = 1;
    float heading_ = 0;
};

}  // namespace app
