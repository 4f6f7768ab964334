/*
 * Watches the failed screen during a level and turns two inputs into scene loads. onCreate finds
 * both objects by name, replacing any references set in the scene, and onFrame checks them again
 * before each use.
 */
#include "menus/cursor_visible.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input.h"
#include "platform/ui/cursor.h"

namespace game {

REFLECT_FIELDS(CursorVisible, MainMenu, FailedScreen, loadingImage)

void CursorVisible::onCreate() {
    FailedScreen = engine().find("FailedScreen");
    loadingImage = engine().find("LoadingScreenStatic");
}

void CursorVisible::onStart() {
    if (MainMenu) eng::Cursor::setVisible(true);
}

void CursorVisible::onFrame() {
    if (MainMenu) return;
    eng::GameObject* failed = FailedScreen.get();
    // The whole parent chain counts: a failed screen under an inactive parent is treated as not
    // shown.
    if (!failed || !failed->activeInHierarchy()) return;
    eng::log::info("FailedScreen is active, new code is working");
    eng::Cursor::setVisible(true);
    eng::SceneManager* scenes = eng::SceneManager::of(engine());
    if (eng::Input::getButtonDown("Handbrake")) {
        // The picture is switched on before the load is requested.
        if (eng::GameObject* l = loadingImage.get()) l->setActive(true);
        if (scenes) scenes->loadSceneAsync("MainMenu");
    }
    if (eng::Input::getAxisRaw("Vertical") < 0) {
        if (eng::GameObject* l = loadingImage.get()) l->setActive(true);
        // Reloading goes by the active scene's index, so no level name is needed here.
        if (scenes) scenes->loadSceneAsync(scenes->activeSceneIndex());
    }
}

}  // namespace game
