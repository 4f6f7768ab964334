/*
 * Resets the time scale and counts a played level at start, then serves the menu controls that
 * change level. Next and Restart store their choice before they call changeScene, because
 * LevelLoader reads it when the host scene starts.
 */
#include "levelflow/game_manager.h"

#include "levelflow/loading_manager.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "persistence/save_files.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(GameManager, loadingManager, LastLevel, level)
REFLECT_METHODS(GameManager, Next, Restart, MainMenu, LoadLevel)

void GameManager::onStart() {
    engine().setTimeScale(1);
    SaveFiles::save(keys::save::StatsLevelsPlayed,
                    SaveFiles::load(keys::save::StatsLevelsPlayed, keys::defaults::Stats) + 1);
}

void GameManager::changeScene(int number) {
    if (!loadingManager) loadingManager = engine().findFirst<LoadingManager>();
    if (LoadingManager* m = loadingManager.get())
        m->ChangeScene(number);
    else
        eng::log::error("GameManager: no LoadingManager in the scene to load scene {}", number);
}

void GameManager::Next() {
    if (level >= LastLevel) {
        MainMenu();
        return;
    }
    // This flag makes LevelLoader take LoadedLevel instead of the stored progress.
    SaveFiles::save(keys::save::LoadedLevelMainMenu, true);
    SaveFiles::save(keys::save::LoadedLevel, level + 1);
    // With state 1 LevelLoader creates the stored index itself; with 0 it would create the one
    // below.
    Preferences::set(keys::pref::LevelState, 1);
    // The test uses the current level, but the scene must suit level + 1: from 22 the next is 23,
    // still in scene 1, and from 23 it is 24, in scene 2.
    if (level <= 22)
        changeScene(1);
    else if (level <= 46)
        changeScene(2);
}

void GameManager::Restart() {
    SaveFiles::save(keys::save::LoadedLevelMainMenu, true);
    SaveFiles::save(keys::save::LoadedLevel, level);
    Preferences::set(keys::pref::LevelState, 1);
    // The same level is loaded again, so the bounds are one higher than in Next.
    if (level <= 23)
        changeScene(1);
    else if (level <= 47)
        changeScene(2);
}

void GameManager::MainMenu() {
    changeScene(0);
    Preferences::set(keys::pref::LevelState, 1);
}

void GameManager::LoadLevel() {
    changeScene(1);
}

}  // namespace game
