#pragma once
// ButtonAnimate: the entrance of a menu button (it grows from nothing to full size in
// 0.3–0.45 s) and, when CustomAnimation is set as the entrance starts, an endless pulse
// towards CustomScale afterwards. Screens call Animate() when they are shown; the button
// also runs it once before its first frame. Tweens already running are not stopped, and
// they run in real time, so buttons of a paused or slowed screen still appear.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/tween/tween.h"

namespace game {

class ButtonAnimate final : public eng::Component {
  public:
    eng::RepeatMode tweenType = eng::RepeatMode::PingPong;  ///< how the pulse repeats
    bool CustomAnimation = false;                           ///< pulse after the entrance
    eng::Vec3 CustomScale{1.1f, 1.1f, 1.1f};                ///< local scale the pulse swings to
    float CustomScaleTime = 0.5f;                           ///< seconds of one pulse cycle

    void Animate();
    void onStart() override { Animate(); }

  private:
    void pulse();
};

}  // namespace game
