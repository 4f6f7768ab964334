#include "levelflow/failed_time.h"

#include "audiofx/audio_manager.h"
#include "dashboard/time_controller.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_event.h"
#include "platform/ui/cursor.h"

namespace game {

REFLECT_FIELDS(FailedTime, timeController, adsPlayer, SoundName, audioManager)

void FailedTime::onEnable() {
    if (TimeController* tc = timeController.get()) tc->TimeState = 1;
    eng::Cursor::setVisible(true);
    if (eng::GameObject* ads = adsPlayer.get()) {
        for (auto& c : ads->components())
            if (c->typeName() == "AdsManager") {
                eng::invokeMethod(*ads, "AdsManager", "CheckAd", {});
                break;
            }
    }
    // The scene's own copy of the sound registry removes itself when one lives on from an
    // earlier scene; that one plays the sound then.
    AudioManager* sounds = audioManager.get();
    if (!sounds) sounds = AudioManager::audioManager.get();
    if (sounds) sounds->PlaySound(SoundName);
}

}  // namespace game
