#pragma once
// TouchOnly: hides its object on a keyboard platform, so the on-screen driving controls
// show only when the game runs as a touch platform (--touch). Decided once at creation.
// Main thread only.
#include "platform/core/component.h"

namespace game {

class TouchOnly : public eng::Component {
  public:
    void onCreate() override;
};

}  // namespace game
