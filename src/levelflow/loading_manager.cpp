/*
 * ChangeScene and RestartScene turn a number or the running scene into a name and end in
 * LoadScene, which starts the load and then shows the screen. The loading sequence polls that load
 * each frame, drives the bar and takes the screen down on failure. The member load_ holds the
 * latest request, so a sequence can tell whether it has been overtaken.
 */
#include "levelflow/loading_manager.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_manager.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

REFLECT_FIELDS(LoadingManager, LoadingScreen, LoadingText, Background, Level, Tips, Images,
               ProgressFill)
REFLECT_METHODS(LoadingManager, ChangeScene, LoadScene, RestartScene)

void LoadingManager::ChangeScene(int Modenumber) {
    // With three names, 0 to 2 pass; a negative number must be caught before the size_t cast turns
    // it into a huge index.
    if (Modenumber < 0 || Modenumber >= int(Level.size())) {
        eng::log::error("LoadingManager: scene number {} is not in the scene list ({} scenes)",
                        Modenumber, Level.size());
        return;
    }
    LoadScene(Level[size_t(Modenumber)]);
}

void LoadingManager::RestartScene() {
    eng::SceneManager* scenes = eng::SceneManager::of(engine());
    if (!scenes) return;
    LoadScene(scenes->activeSceneName());
}

void LoadingManager::LoadScene(std::string SceneName) {
    eng::SceneManager* scenes = eng::SceneManager::of(engine());
    if (!scenes) return;
    // Checked before anything is shown, so an unknown name leaves the screen and load_ as they
    // were.
    if (!scenes->sceneExists(SceneName)) {
        eng::log::error("LoadingManager: there is no scene named \"{}\"", SceneName);
        return;
    }
    load_ = scenes->loadSceneAsync(SceneName);
    if (eng::GameObject* screen = LoadingScreen.get()) screen->setActive(true);
    if (!Images.empty())
        if (eng::Image* bg = Background.get())
            bg->sprite = Images[size_t(eng::Random::range(0, int(Images.size())))];
    if (!Tips.empty())
        if (eng::Text* tip = LoadingText.get())
            tip->text = Tips[size_t(eng::Random::range(0, int(Tips.size())))];
    // Clears what an earlier failed load left in the bar.
    setProgress(0);
    startSequence(loading(load_));
}

void LoadingManager::setProgress(float p) {
    if (eng::RectTransform* fill = ProgressFill.get()) fill->anchorMax.x = p;
}

eng::Sequence LoadingManager::loading(std::shared_ptr<eng::SceneLoad> load) {
    // Polled frame by frame: a successful load ends this sequence with its scene.
    while (!load->isDone()) {
        setProgress(load->progress());
        co_await eng::nextFrame();
    }
    if (load->failed()) {
        eng::log::error("LoadingManager: loading scene \"{}\" failed; staying in this scene",
                        load->sceneName());
        // An older load that fails must not hide the screen of a newer one.
        if (load_ == load)
            if (eng::GameObject* screen = LoadingScreen.get()) screen->setActive(false);
    }
}

}  // namespace game
