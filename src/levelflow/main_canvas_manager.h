#pragma once
// MainCanvasManager: the in-level screens of a mode scene, where one scene plays every
// level of its mode and the level number lives in the preference "LevelNumber". Pause and
// Finish stop the time scale at once; Resume restarts it; GameOver removes the other
// screens and shows the game-over screen; LoadNextLevel stores the next number and
// reloads the scene behind the loading screen. Main thread only.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class LoadingManager;

class MainCanvasManager final : public eng::Component {
  public:
    eng::Ref<eng::GameObject> FinishScreen;
    eng::Ref<eng::GameObject> PauseScreen;
    eng::Ref<eng::GameObject> GameOverScreen;
    eng::Ref<eng::GameObject> hud;
    eng::Ref<game::LoadingManager> LoadingManager;  ///< the first in the scene when not set
    int LevelNumber = 1;  ///< default when nothing is stored

    void onStart() override;
    void Resume();
    void Pause();
    void GameOver();
    void Finish();
    void LoadNextLevel();
    void DisableScreens();
};

}  // namespace game
