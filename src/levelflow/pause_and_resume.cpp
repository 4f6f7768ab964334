/*
 * Runs pausing as a small state machine stepped once a frame. Keys and the on-screen control set
 * flags through pause and resume; onFrame then fades the time scale while StopTime or ResumeTime
 * is set and hands over to the TimeController when it reaches 0. isPaused follows a moment after
 * the pause begins, and only then do the resume, reload and menu keys count.
 */
#include "levelflow/pause_and_resume.h"

#include "dashboard/time_controller.h"
#include "levelflow/scene_lookup.h"
#include "levelflow/screens_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_loader.h"
#include "platform/data/scene_manager.h"
#include "platform/input/input.h"
#include "platform/ui/cursor.h"

namespace game {

REFLECT_FIELDS(PauseAndResume, PauseMenu, FinishedScreen, FailedScreen, loadingImage, FadeScreen,
               screensManager, PauseAllowed, isPaused, StopTime, ResumeTime, Finished)
REFLECT_METHODS(PauseAndResume, ResumeButton, PauseButton)

namespace {
constexpr float kFadeStep = 0.13f;

// An unset reference counts as not shown, as does an active object under an inactive parent.
bool shown(const eng::Ref<eng::GameObject>& o) {
    eng::GameObject* g = o.get();
    return g && g->activeInHierarchy();
}
}  // namespace

void PauseAndResume::onCreate() {
    // Without a ScreensManager on the same object the three references keep the values they
    // already have.
    if (auto* screens = gameObject().getComponent<ScreensManager>()) {
        PauseMenu = screens->PauseMenu;
        FinishedScreen = screens->FinishedScreen;
        FailedScreen = screens->FailedScreen;
    }
    // The picture starts inactive, so a search limited to active objects would miss it.
    loadingImage = findObjectAnyState(engine(), "LoadingScreenStatic");
    if (!FadeScreen.empty()) eng::instantiateTemplate(engine(), FadeScreen, &transform());
}

void PauseAndResume::setTimeState(int state) {
    if (auto* tc = engine().findFirst<TimeController>()) tc->TimeState = state;
}

void PauseAndResume::setLevelText(bool on) {
    if (eng::GameObject* label = findObjectAnyState(engine(), "LevelText")) label->setActive(on);
}

void PauseAndResume::onFrame() {
    eng::Engine& e = engine();
    // Left alone, a scale of 1 falls to 0.22 in six frames; the seventh takes it to 0.09 and snaps
    // it to 0. The eighth finds 0, ends the fade and sets the time state.
    if (StopTime) {
        if (e.time().timeScale > 0) e.setTimeScale(e.time().timeScale - kFadeStep);
        if (e.time().timeScale == 0) {
            StopTime = false;
            // At 0 the level's time controller takes over; in normal time it would pull
            // the game back to full speed behind the pause menu.
            setTimeState(0);
        }
        // Steps of 0.13 do not land on 0 by themselves, and the exact comparison above needs them
        // to.
        if (e.time().timeScale <= kFadeStep) e.setTimeScale(0);
    }
    if (ResumeTime) {
        // From 0, seven frames give about 0.91; the eighth would give 1.04, and the cap makes it
        // exactly 1 so the fade ends.
        if (e.time().timeScale < 1) e.setTimeScale(std::min(1.0f, e.time().timeScale + kFadeStep));
        if (e.time().timeScale == 1) ResumeTime = false;
    }
    PauseAllowed = !shown(FailedScreen) && !shown(FinishedScreen);

    const bool escape = eng::Input::getButtonDown("Escape");
    if (!isPaused && PauseAllowed && escape) pause();
    // Only a state reached before this frame's steps answers the keys.
    if (isPaused) {
        if (shown(PauseMenu) && escape) resume();
        // When Escape has just resumed, the menu is already hidden, so this does not resume a
        // second time.
        if (eng::Input::getAxisRaw("Vertical") > 0 && shown(PauseMenu)) resume();
        eng::SceneManager* scenes = eng::SceneManager::of(e);
        if (eng::Input::getAxisRaw("Vertical") < 0 && scenes) {
            showWhileLoading(*this, loadingImage, scenes->loadSceneAsync(scenes->activeSceneIndex()));
            Finished = false;
        }
        if (eng::Input::getButtonDown("Handbrake") && scenes) {
            showWhileLoading(*this, loadingImage, scenes->loadSceneAsync("MainMenu"));
            Finished = false;
        }
    }
}

eng::Sequence PauseAndResume::GamePaused() {
    // Real time, because the time scale is on its way to 0. The delay keeps the key press that
    // paused from also resuming.
    co_await eng::waitRealSeconds(0.01);
    isPaused = true;
}

void PauseAndResume::pause() {
    if (eng::GameObject* menu = PauseMenu.get()) menu->setActive(true);
    eng::Cursor::setVisible(true);
    StopTime = true;
    // The two fades pull the scale in opposite directions, so starting one cancels the other;
    // resume does the reverse.
    ResumeTime = false;
    eng::log::info("Pause!");
    startSequence(GamePaused());
    setLevelText(false);
}

void PauseAndResume::PauseButton() {
    // A tap lands between frames: the end screens may have come up since the last check.
    PauseAllowed = !shown(FailedScreen) && !shown(FinishedScreen);
    // StopTime covers the short wait in which the pause has begun but isPaused is still false.
    if (!isActiveAndEnabled() || !PauseAllowed || isPaused || StopTime) return;
    pause();
}

void PauseAndResume::resume() {
    if (eng::GameObject* menu = PauseMenu.get()) menu->setActive(false);
    eng::Cursor::setVisible(false);
    ResumeTime = true;
    isPaused = false;
    StopTime = false;
    setTimeState(2);
    setLevelText(true);
}

// Changes the flags and the time state only; the menu, the cursor and the level label stay as they
// are.
void PauseAndResume::ResumeButton() {
    ResumeTime = true;
    isPaused = false;
    StopTime = false;
    setTimeState(2);
}

}  // namespace game
