#pragma once
// SafeAreaFitter: at creation, anchors its object's rectangle to the screen's safe area
// (a phone's notch and rounded corners stay outside it). Not recomputed afterwards.
#include "platform/core/component.h"

namespace game {

class SafeAreaFitter final : public eng::Component {
  public:
    void onCreate() override;
};

}  // namespace game
