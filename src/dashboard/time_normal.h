#pragma once
// TimeNormal: a control action that puts the game back to normal speed at once.
#include "platform/core/component.h"

namespace game {

class TimeNormal final : public eng::Component {
  public:
    void NormalTime();
};

}  // namespace game
