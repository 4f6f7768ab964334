#pragma once
// GameManager: the level host scene's flow controls. At start it puts the time scale to 1
// and counts a played level ("StatsLevelsPlayed"). Next, Restart and MainMenu are bound to
// the end-screen and pause-menu controls: they write the chosen level to the save files
// ("LoadedLevel", "LoadedLevelMainMenu") and the preference "LevelState", then load the
// host scene of that level (scene 1 for indices 0–23, scene 2 for 24–47) or the main
// menu through `loadingManager`. One per host scene. Main thread only.
#include "platform/core/component.h"

namespace game {

class LoadingManager;

class GameManager final : public eng::Component {
  public:
    eng::Ref<LoadingManager> loadingManager;  ///< the first in the scene when not set
    int LastLevel = 47;  ///< index of the game's last level
    int level = 0;       ///< index of the level being played (set by LevelLoader)

    void onStart() override;
    /// The next level, or the main menu after the last one.
    void Next();
    /// The same level again.
    void Restart();
    void MainMenu();
    /// The first host scene with whatever level it picks.
    void LoadLevel();

  private:
    void changeScene(int number);
};

}  // namespace game
