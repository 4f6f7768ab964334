#pragma once
// HealthBarTint: the health bar's fill in the healthy colour, turning to the low colour once
// the bar shows `LowFraction` of its range or less (the engine starts to smoke at 35 of the
// car's 100 hit points at normal difficulty). Read every frame from the bar's slider on
// the same object. Main thread only.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {
class Image;
class Slider;
}

namespace game {

class HealthBarTint final : public eng::Component {
  public:
    eng::Ref<eng::Image> Fill;    ///< the bar's fill
    eng::Color Healthy{0.29f, 0.87f, 0.5f, 1};
    eng::Color Low{0.94f, 0.27f, 0.27f, 1};
    float LowFraction = 0.35f;  ///< of the bar's range

    void onFrame() override;

  private:
    // The slider on this object, looked up again only when the scenes' shape changes.
    const eng::Slider* bar_ = nullptr;
    uint64_t barShape_ = 0;
};

}  // namespace game
