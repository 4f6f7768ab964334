/*
 * Switches the screens of a running level and sets the time scale to match. Each start goes
 * through Resume, so a scene begins with the hud up and time running. The level number travels
 * between runs of the scene only through the stored preference: LoadNextLevel writes it and
 * onStart reads it.
 */
#include "levelflow/main_canvas_manager.h"

#include "levelflow/loading_manager.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(MainCanvasManager, FinishScreen, PauseScreen, GameOverScreen, hud, LoadingManager,
               LevelNumber)
REFLECT_METHODS(MainCanvasManager, Resume, Pause, GameOver, Finish, LoadNextLevel, DisableScreens)

namespace {
void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get()) g->setActive(on);
}
void destroy(eng::Engine& e, const eng::Ref<eng::GameObject>& o) {
    if (eng::GameObject* g = o.get()) e.destroy(g);
}
}  // namespace

void MainCanvasManager::onStart() {
    show(FinishScreen, false);
    show(GameOverScreen, false);
    // Also puts the time scale back to 1, which LoadNextLevel does not do after Finish has set it
    // to 0.
    Resume();
    // The member hides the class of the same name, hence the game:: qualifier.
    if (!LoadingManager) LoadingManager = engine().findFirst<game::LoadingManager>();
    LevelNumber = Preferences::get(keys::pref::LevelNumber, LevelNumber);
}

void MainCanvasManager::Resume() {
    show(PauseScreen, false);
    show(hud, true);
    engine().setTimeScale(1);
}

void MainCanvasManager::Pause() {
    show(PauseScreen, true);
    show(hud, false);
    engine().setTimeScale(0);
}

void MainCanvasManager::DisableScreens() {
    destroy(engine(), PauseScreen);
    destroy(engine(), hud);
    destroy(engine(), FinishScreen);
}

void MainCanvasManager::GameOver() {
    DisableScreens();
    show(GameOverScreen, true);
}

void MainCanvasManager::Finish() {
    destroy(engine(), GameOverScreen);
    show(PauseScreen, false);
    show(hud, false);
    show(FinishScreen, true);
    engine().setTimeScale(0);
}

void MainCanvasManager::LoadNextLevel() {
    LevelNumber += 1;
    // Stored before the restart because the reloaded scene's onStart reads it: 4 becomes 5 here
    // and 5 there.
    Preferences::set(keys::pref::LevelNumber, LevelNumber);
    DisableScreens();
    if (game::LoadingManager* m = LoadingManager.get()) m->RestartScene();
}

}  // namespace game
