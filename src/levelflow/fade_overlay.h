#pragma once
// FadeOverlay: a full-screen picture that fades out over `seconds` of real time when its
// object is created (the dark curtain that lifts as a level starts), then deactivates its
// object. Main thread only.
#include "platform/core/component.h"

namespace game {

class FadeOverlay final : public eng::Component {
  public:
    float seconds = 0.6f;  ///< real seconds from opaque to clear

    void onEnable() override;

  private:
    eng::Sequence fade();
};

}  // namespace game
