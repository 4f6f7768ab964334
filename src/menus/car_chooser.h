#pragma once
// CarChooser: the previous / next buttons of the car selection. They step Carnumber
// (which starts from its scene value, not from the stored car) and store it under the
// preference "Car"; every frame the back button is interactable above 0 and the next
// button below MaxCarNumber, which keeps the number in range.
#include "platform/core/component.h"
#include "platform/ui/button.h"

namespace game {

class CarChooser final : public eng::Component {
  public:
    int Carnumber = 0;
    int MaxCarNumber = 2;
    eng::Ref<eng::Button> BackBtn, NextBtn;

    void Next();
    void Back();
    void onFrame() override;
};

}  // namespace game
