#pragma once
// AntiStuckWheel: keeps a wheel from sticking on edges. Every frame it fans rays over the
// lower half of the wheel (from the tyre's centre and both side walls), measures how deep
// the deepest obstacle reaches into the wheel and eases the physics wheel's radius towards
// its start radius plus that depth, so the physics wheel meets what cuts into the visible
// tyre. With nothing in the way the radius returns to its start value. Anything in the
// hierarchy of MainVehicle and trigger volumes are ignored. Rays are drawn in developer
// mode. Sits on a wheel object with a WheelCollider. Metres and degrees. Main thread only.
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class WheelCollider;
}

namespace game {

class AntiStuckWheel : public eng::Component {
  public:
    eng::Ref<eng::Transform> WheelModel;   ///< the visible wheel; else found before the first frame
    int RaysNumber = 30;                   ///< rays in the fan
    float MaxRaysAngle = 180;              ///< width of the fan, degrees, centred on straight down
    float WheelWidth = 0.15f;              ///< tyre width, metres
    eng::Ref<eng::Transform> MainVehicle;  ///< the car's root; its hierarchy is ignored

    void onStart() override;
    void onFrame() override;

    float originalRadius() const { return OriginalRadius; }
    /// Angle of ray i of the fan, degrees (0 ahead, 90 straight down, 180 straight back).
    static float rayAngle(int i, int raysNumber, float maxRaysAngle);

  private:
    eng::Ref<eng::WheelCollider> wheelCollider;
    float OriginalRadius = 0;
};

}  // namespace game
