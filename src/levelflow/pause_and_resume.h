#pragma once
// PauseAndResume: pausing from the keyboard or a game pad, on the "Canvas" object beside
// ScreensManager. "Escape" shows the pause menu and fades the time scale down by 0.13 a
// frame to 0; once there the level's time controller holds it at 0. While paused,
// "Escape" again or the "Vertical" axis up resumes (the scale fades back up by 0.13 a
// frame), "Vertical" down reloads the level and "Handbrake" goes to the main menu, both
// behind the loading picture. Pausing is refused while an end screen is shown.
// `PauseButton` is the on-screen pause control: the same pause as "Escape", so the keys
// and the pause menu's controls resume it alike. Main thread only.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include <string>

namespace game {

class ScreensManager;

class PauseAndResume final : public eng::Component {
  public:
    eng::Ref<eng::GameObject> PauseMenu;       ///< copied at creation from ScreensManager
    eng::Ref<eng::GameObject> FinishedScreen;  ///< copied at creation from ScreensManager
    eng::Ref<eng::GameObject> FailedScreen;    ///< copied at creation from ScreensManager
    eng::Ref<eng::GameObject> loadingImage;    ///< the object named "LoadingScreenStatic"
    std::string FadeScreen;  ///< template path of the fade overlay created at creation
    eng::Ref<ScreensManager> screensManager;
    bool PauseAllowed = true;
    bool isPaused = false;
    bool StopTime = false;
    bool ResumeTime = false;
    bool Finished = false;

    void onCreate() override;
    void onFrame() override;
    void ResumeButton();
    /// The driving screen's pause control: pauses as "Escape" does (refused while an end
    /// screen is shown or while already pausing).
    void PauseButton();

  private:
    void pause();
    void resume();
    void setLevelText(bool on);
    void setTimeState(int state);
    eng::Sequence GamePaused();
};

}  // namespace game
