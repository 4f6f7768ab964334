/*
 * Opens or locks a level button by comparing its Level with the progress held in ButtonSettings,
 * and loads a scene by name when a level is selected. The locked and open states each set the
 * button and the lock picture together, so the two agree.
 */
#include "levelflow/level_manager_unlocked.h"

#include "levelflow/button_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_manager.h"
#include "platform/ui/button.h"

namespace game {

REFLECT_FIELDS(LevelManagerUnlocked, Level, Image, loadingImage)
REFLECT_METHODS(LevelManagerUnlocked, Levelunlocked, Levellocked, LevelSelect)

void LevelManagerUnlocked::onStart() {
    // A level equal to the released index is open: with 3 released, Level 3 opens and Level 4 is
    // locked.
    if (ButtonSettings::releasedLevelStatic < Level)
        Levellocked();
    else
        Levelunlocked();
}

void LevelManagerUnlocked::Levelunlocked() {
    if (auto* b = gameObject().getComponent<eng::Button>()) b->interactable = true;
    if (Image) Image->setEnabled(false);
}

void LevelManagerUnlocked::Levellocked() {
    if (auto* b = gameObject().getComponent<eng::Button>()) b->interactable = false;
    if (Image) Image->setEnabled(true);
}

void LevelManagerUnlocked::LevelSelect(std::string _level) {
    LevelString = std::move(_level);
    if (loadingImage) loadingImage->setActive(true);
    eng::SceneManager* scenes = eng::SceneManager::of(engine());
    // The scene is checked before loading so that an unknown name hides the loading picture again
    // instead of leaving it over the menu.
    if (!scenes || !scenes->sceneExists(LevelString)) {
        eng::log::error("LevelManagerUnlocked: no scene \"{}\"", LevelString);
        if (loadingImage) loadingImage->setActive(false);
        return;
    }
    scenes->loadScene(LevelString);
}

}  // namespace game
