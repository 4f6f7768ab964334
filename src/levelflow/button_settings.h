#pragma once
// ButtonSettings: the end-screen controls of the scene-per-level flow, where every level
// is a scene of its own in build order. Progress is the highest released build index,
// kept in the preference "Level" and in a value shared by every instance for the whole
// process (1 when the process starts). ButtonNextLevel loads the scene one build index
// higher; ButtonMenu releases this scene and goes to "MainMenu"; ButtonMenuPause goes to
// "MainMenu" storing nothing. Loads are asynchronous behind `loadingImage`; a failed load
// hides it again. Main thread only.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace eng {
class SceneLoad;
}

namespace game {

class ButtonSettings final : public eng::Component {
  public:
    /// Highest released build index, shared by all instances for the whole process.
    static int releasedLevelStatic;

    int releasedLevel = 0;  ///< the build index this scene releases
    std::string nextLevel;  ///< for designers; not read
    eng::Ref<eng::GameObject> loadingImage;
    int LevelTest = 0;  ///< the shared value at creation; not read

    void onCreate() override;
    void ButtonNextLevel();
    void ButtonMenu();
    void ButtonMenuPause();
    void LoadAsynchronously(std::string SceneName);

  private:
    void release();
};

}  // namespace game
