#pragma once
// SteeringWheel: the on-screen steering wheel of the touch layout 5. A picture that the
// player turns with a finger (pointer down, drag, up on the picture, wired before the
// first frame through the picture's EventTrigger) and that springs back to the centre at
// `wheelReleasedSpeed` degrees per second of game time once released (slower in slow
// motion, not at all while the game is paused). Angles in degrees, positive to the
// right; pointer positions in screen pixels. Main thread only.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace eng {
class Graphic;
class RectTransform;
struct PointerEventData;
}  // namespace eng

namespace game {

class SteeringWheel : public eng::Component {
  public:
    eng::Ref<eng::Graphic> UI_Element;  ///< the wheel picture
    float maximumSteeringAngle = 200;   ///< largest turn either way, degrees
    float wheelReleasedSpeed = 200;     ///< return speed after release, degrees per second

    /// The turn as a steering input, −1 … 1.
    float GetClampedValue() const;
    /// The turn, degrees.
    float GetAngle() const { return wheelAngle; }

    void PressEvent(eng::PointerEventData& data);
    void DragEvent(eng::PointerEventData& data);
    void ReleaseEvent(eng::PointerEventData& data);

    void onStart() override;
    void onFrame() override;

    bool held() const { return wheelBeingHeld; }
    eng::Vec2 center() const { return centerPoint; }

    /// Unsigned angle in degrees (0 … 180) between screen up and `p` − `center`.
    static float pointerAngle(eng::Vec2 p, eng::Vec2 center);

  private:
    void InitEventsSystem();

    eng::Ref<eng::RectTransform> rectT;
    eng::Vec2 centerPoint{0};
    float wheelAngle = 0;
    float wheelPrevAngle = 0;
    bool wheelBeingHeld = false;
};

}  // namespace game
