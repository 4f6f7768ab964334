#pragma once
// EasySuspension: sets every wheel's suspension spring and damper from a natural
// frequency and a damping ratio, scaled by the mass each wheel carries (spring = m·f²,
// damper = 2·ζ·√(spring·m)), lowers the point where the suspension force acts by
// `forceShift` below the centre of mass, and optionally sets the suspension travel from
// the target position. Recomputed every frame from the wheels' current sprung masses.
// Sits on the car's root object. Main thread only.
#include <vector>

#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class Rigidbody;
class WheelCollider;
}

namespace game {

class EasySuspension : public eng::Component {
  public:
    float naturalFrequency = 10;        ///< f: the spring is m × f²
    float dampingRatio = 0.8f;          ///< ζ
    float forceShift = 0.03f;           ///< metres the force's point of action is lowered
    bool setSuspensionDistance = true;  ///< also set the travel from the target position

    void onStart() override;
    void onFrame() override;

  private:
    eng::Ref<eng::Rigidbody> m_Rigidbody;
    // The wheels of the hierarchy, looked up again only when the scene's shape changes.
    std::vector<eng::WheelCollider*> wheels_;
    uint64_t wheelsShape_ = 0;
};

}  // namespace game
