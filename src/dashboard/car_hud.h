#pragma once
// CarHud: the driving screen's link to the scene's car. The car templates carry no
// references into the screen (a scene without it would not load cleanly), so before the
// first frame this hands the car its health bar and damage label: the bar's range runs
// from 0 to the car's starting hit points and shows them, the label starts hidden.
// Main thread only.
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class Slider;
}

namespace game {

class CarHud : public eng::Component {
  public:
    eng::Ref<eng::Slider> HealthBar;
    eng::Ref<eng::GameObject> DamageLabel;

    void onStart() override;
};

}  // namespace game
