#pragma once
// VideoAdsInitializer: initialises the ad service with its own game identifier (setting
// "VideoAdsGameId") and test-mode flag when a scene control calls Initialize.
#include <string>

#include "platform/core/component.h"

namespace game {

class VideoAdsInitializer final : public eng::Component {
  public:
    VideoAdsInitializer();
    std::string Gameid;
    bool TestMode = false;
    void Initialize();
};

}  // namespace game
