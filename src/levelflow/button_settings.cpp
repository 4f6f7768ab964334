/*
 * Handles the buttons that leave a level, storing progress where the button calls for it. Creation
 * reads the stored progress into the shared value and notes this scene's build index, and
 * release() later compares the two. The buttons show the loading image first and then start the
 * load, which showWhileLoading follows.
 */
#include "levelflow/button_settings.h"

#include "levelflow/scene_lookup.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_manager.h"
#include "platform/ui/cursor.h"

namespace game {

REFLECT_FIELDS(ButtonSettings, releasedLevel, nextLevel, loadingImage, LevelTest)
REFLECT_METHODS(ButtonSettings, ButtonNextLevel, ButtonMenu, ButtonMenuPause, LoadAsynchronously)

int ButtonSettings::releasedLevelStatic = 1;

void ButtonSettings::onCreate() {
    // Taken before the preference is read, so it holds the shared value as earlier instances left
    // it.
    LevelTest = releasedLevelStatic;
    // With no stored "Level" the rest is skipped: releasedLevel and loadingImage keep the values
    // they already had.
    if (!Preferences::has(keys::pref::Level)) return;
    releasedLevelStatic = Preferences::get(keys::pref::Level);
    eng::Cursor::setVisible(true);
    if (eng::SceneManager* scenes = eng::SceneManager::of(engine()))
        releasedLevel = scenes->activeSceneIndex();
    loadingImage = findObjectAnyState(engine(), "LoadingScreenStatic");
}

void ButtonSettings::release() {
    // Progress never goes down here: with 5 released, scene 3 changes nothing and scene 6 raises
    // both the shared value and the preference to 6.
    if (releasedLevel >= releasedLevelStatic) {
        releasedLevelStatic = releasedLevel;
        Preferences::set(keys::pref::Level, releasedLevel);
    }
}

void ButtonSettings::ButtonNextLevel() {
    eng::SceneManager* scenes = eng::SceneManager::of(engine());
    if (eng::GameObject* l = loadingImage.get()) l->setActive(true);
    if (scenes) showWhileLoading(*this, loadingImage, scenes->loadSceneAsync(scenes->activeSceneIndex() + 1));
    // Releasing after the load has been requested is fine, because releasedLevel was noted at
    // creation and does not follow the active scene.
    release();
}

void ButtonSettings::ButtonMenu() {
    release();
    if (eng::GameObject* l = loadingImage.get()) l->setActive(true);
    LoadAsynchronously("MainMenu");
}

void ButtonSettings::ButtonMenuPause() {
    if (eng::GameObject* l = loadingImage.get()) l->setActive(true);
    LoadAsynchronously("MainMenu");
}

void ButtonSettings::LoadAsynchronously(std::string SceneName) {
    eng::SceneManager* scenes = eng::SceneManager::of(engine());
    if (!scenes) return;
    // The name is checked before loading, since the callers have already shown the loading image
    // and it must be hidden again if no load will start.
    if (!scenes->sceneExists(SceneName)) {
        eng::log::error("ButtonSettings: there is no scene named \"{}\"", SceneName);
        if (eng::GameObject* l = loadingImage.get()) l->setActive(false);
        return;
    }
    showWhileLoading(*this, loadingImage, scenes->loadSceneAsync(SceneName));
}

}  // namespace game
