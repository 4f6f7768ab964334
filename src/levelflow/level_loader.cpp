/*
 * Picks a level index from the save files, creates the matching template and moves the car to its
 * start. onStart passes the preference LevelState on to LoadLevel, which does all the work in one
 * pass. The index comes from what GameManager or a level button stored before the scene change, or
 * else from the progress that FinishLine writes.
 */
#include "levelflow/level_loader.h"

#include "levelflow/game_manager.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "persistence/save_files.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/rigidbody.h"

namespace game {

REFLECT_FIELDS(LevelLoader, LevelNumber, LevelName, gameManager)
REFLECT_METHODS(LevelLoader, LoadLevel, UpdateLevelName)

std::string levelTemplatePath(int index) {
    return "Levels/Level (" + std::to_string(index) + ")";
}

void LevelLoader::onStart() {
    LoadLevel(Preferences::get(keys::pref::LevelState, keys::defaults::LevelState));
}

void LevelLoader::UpdateLevelName(int) {}

namespace {
// Searches depth first and returns the first match in that order; the root's own name is not
// tested.
eng::GameObject* findDescendant(eng::GameObject& root, std::string_view name) {
    for (eng::Transform* child : root.transform().children()) {
        eng::GameObject& g = child->gameObject();
        if (g.name() == name) return &g;
        if (eng::GameObject* found = findDescendant(g, name)) return found;
    }
    return nullptr;
}
}  // namespace

void LevelLoader::LoadLevel(int Next) {
    if (SaveFiles::load(keys::save::LoadedLevelMainMenu, keys::defaults::LoadedLevelMainMenu)) {
        LevelNumber = SaveFiles::load(keys::save::LoadedLevel, LevelNumber);
        eng::log::info("Loaded level from main menu");
        // The menu's choice holds for one load: with the flag cleared, the next load goes by
        // stored progress unless a menu sets it again.
        SaveFiles::save(keys::save::LoadedLevelMainMenu, false);
    } else {
        LevelNumber = SaveFiles::load(keys::save::Level, LevelNumber);
        eng::log::info("Loaded level normally");
    }
    // Set before the template is created, so GameManager's Next and Restart know the index even
    // when no level content appears.
    if (GameManager* gm = gameManager.get()) gm->level = LevelNumber;
    int n;
    // With LevelNumber 5, a Next of 0 creates "Level (4)" and 1 creates "Level (5)"; any other
    // value creates nothing.
    if (Next == 0)
        n = LevelNumber - 1;
    else if (Next == 1)
        n = LevelNumber;
    else
        return;
    const std::string path = levelTemplatePath(n);
    if (!eng::Resources::resourceExists(path)) {
        eng::log::error("LevelLoader: there is no level template \"{}\"; the scene runs without "
                        "level content",
                        path);
        return;
    }
    // A malformed template is reported by the loader, naming the file.
    eng::GameObject* level = eng::instantiateTemplate(engine(), path);
    if (!level) return;
    level_ = level;
    // The scene value names the host scene's range of levels ("1-24"); the label shows the
    // level being played, numbered as the level buttons caption it ("Level 12" makes
    // template 11).
    LevelName = std::to_string(n + 1);
    placeCarAtStart(*level);
}

void LevelLoader::placeCarAtStart(eng::GameObject& level) {
    eng::GameObject* start = findDescendant(level, "Start");
    eng::GameObject* car = engine().find("Player");
    // Without a "Start" in the template or a "Player" in the scene, nothing is moved.
    if (!start || !car) return;
    car->transform().setPosition(start->transform().position());
    car->transform().setRotation(start->transform().rotation());
    // Both velocities are cleared so that the car does not carry earlier motion into its new
    // position.
    if (auto* body = car->getComponent<eng::Rigidbody>()) {
        body->setVelocity(eng::Vec3(0));
        body->setAngularVelocity(eng::Vec3(0));
    }
}

}  // namespace game
