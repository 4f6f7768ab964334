#pragma once
// AtStart: at creation applies the quality level stored under "CurrentGraphicsOptions"
// (default its scene value; nothing writes the key).
#include "platform/core/component.h"

namespace game {

class AtStart final : public eng::Component {
  public:
    int CurrentQualityTier = 3;
    void onCreate() override;
};

}  // namespace game
