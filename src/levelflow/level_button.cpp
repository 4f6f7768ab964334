/*
 * Stores the level number as a preference and then asks the loading manager for the mode's scene.
 */
#include "levelflow/level_button.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "persistence/preferences.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(LevelButton, LevelNumber, ModeNumber)
REFLECT_METHODS(LevelButton, LoadLevel)

void LevelButton::onStart() {
    if (!loadingManager) loadingManager = engine().findFirst<LoadingManager>();
}

void LevelButton::LoadLevel() {
    // Written before the scene change so that the new scene can read it, for example
    // ChallengeRound for its round.
    Preferences::set(keys::pref::LevelNumber, LevelNumber);
    if (loadingManager)
        loadingManager->ChangeScene(ModeNumber);
    else
        eng::log::warn("LevelButton: no loading manager for scene {}", ModeNumber);
}

}  // namespace game
