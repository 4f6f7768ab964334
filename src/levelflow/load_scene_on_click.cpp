/*
 * Sends its control's click to scene number 0 through a LoadingManager.
 */
#include "levelflow/load_scene_on_click.h"

#include "levelflow/loading_manager.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(LoadSceneOnClick, loadingManager)
REFLECT_METHODS(LoadSceneOnClick, LoadScene)

void LoadSceneOnClick::LoadScene() {
    // Looked up at the first click, then kept for later ones.
    if (!loadingManager) loadingManager = engine().findFirst<LoadingManager>();
    if (LoadingManager* m = loadingManager.get()) m->ChangeScene(0);
}

}  // namespace game
