#pragma once
// The ad service. No outside ad network is reachable from a desktop, so the service plays
// its own in-game ad: placement "video" is a full-screen card or picture from the remote
// configuration ("VideoAdTitle", "VideoAdImage"), with a countdown and then a close
// button, while game time stands still behind it (VideoAdPlayer, template
// Resources/Ads/VideoAd). Initialise it with a seven-digit game identifier (a setting) and
// optionally test mode, which marks every ad it shows "TEST AD". A show before the service
// is initialised, of an unknown placement, or while an ad is on screen shows nothing and
// logs why. Main thread only.
#include <string>
#include <string_view>

#include "platform/core/engine_system.h"
#include "platform/core/handle.h"

namespace eng {

class GameObject;

class AdService final : public EngineSystem {
  public:
    static AdService* of(Engine& engine);
    static AdService* current();

    bool isInitialized() const { return initialized_; }
    /// A `gameId` that is not seven digits is refused with a warning.
    void initialize(const std::string& gameId, bool testMode = false);
    bool testMode() const { return testMode_; }
    const std::string& gameId() const { return gameId_; }

    /// Shows the placement now; nothing waits for it or reports its end.
    void show(std::string_view placement);
    /// The ad on screen, or null.
    GameObject* showing() const { return showing_.get(); }
    /// Ads put on screen since the engine started.
    int shownCount() const { return shown_; }

  private:
    bool initialized_ = false;
    bool testMode_ = false;
    std::string gameId_;
    Ref<GameObject> showing_;
    int shown_ = 0;
};

}  // namespace eng
