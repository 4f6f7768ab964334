#pragma once
// ScreensManager: the screen switch of a level host scene, on the object named "Canvas"
// beside PauseAndResume. Pause and Resume (bound to the pause controls) show or hide the
// pause menu and put the level's time controller to 0 or back to 2. GameOver (called by
// the car's Health) shows the failed screen for good: the finished screen, the pause menu
// and every finish volume of the level are destroyed. Finished (called by FinishLine)
// shows the finished screen for good: the failed screen and the pause menu are
// destroyed and the car's Health is switched off. Whichever of the two comes first wins;
// the other does nothing afterwards. The touch controls are only touched on touch
// platforms. Before the first frame the level label reads "Level " + the loader's
// LevelName. Main thread only.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace eng {
class Text;
}

namespace game {

class Health;
class TimeController;
class LevelLoader;

class ScreensManager final : public eng::Component {
  public:
    eng::Ref<eng::GameObject> PauseMenu;
    eng::Ref<eng::GameObject> FinishedScreen;
    eng::Ref<eng::GameObject> FailedScreen;
    eng::Ref<eng::GameObject> HeadUpDisplay;
    eng::Ref<eng::GameObject> TouchControls;
    eng::Ref<Health> PlayerHealth;
    eng::Ref<TimeController> timeController;
    eng::Ref<eng::Text> LevelText;
    eng::Ref<LevelLoader> levelLoader;

    void onStart() override;
    void Pause();
    void Resume();
    void GameOver();
    void Finished();

    enum class Outcome { Playing, Finished, Failed };
    Outcome outcome() const { return outcome_; }

  private:
    void setTimeState(int state);
    void setTouchControls(bool on);
    Outcome outcome_ = Outcome::Playing;
};

}  // namespace game
