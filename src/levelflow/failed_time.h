#pragma once
// FailedTime: on the failed screen; each time the screen is shown it puts the level into
// slow motion, shows the pointer, counts a failure towards an advert (CheckAd of the
// AdsManager on `adsPlayer`, when that object carries one) and plays `SoundName`.
// Main thread only.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class TimeController;
class AudioManager;

class FailedTime final : public eng::Component {
  public:
    eng::Ref<TimeController> timeController;
    /// The object with the ads manager; it is called by name, so a scene without ads
    /// simply has none.
    eng::Ref<eng::GameObject> adsPlayer;
    std::string SoundName = "LevelFailed";
    eng::Ref<AudioManager> audioManager;  ///< may be unset

    void onEnable() override;
};

}  // namespace game
