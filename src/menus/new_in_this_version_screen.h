#pragma once
// NewInThisVersionScreen: the what-is-new panel; it plays its buttons' entrance each time
// it is shown.
#include <vector>

#include "menus/button_animate.h"
#include "platform/core/component.h"

namespace game {

class NewInThisVersionScreen final : public eng::Component {
  public:
    std::vector<eng::Ref<ButtonAnimate>> buttons;

    void onEnable() override {
        for (auto& b : buttons)
            if (b) b->Animate();
    }
};

}  // namespace game
