/*
 * Moves a level between playing, paused and one of two final outcomes, switching screens, controls
 * and the time state together. The member outcome_ leaves Playing once, in GameOver or Finished,
 * and is never set back; the four public actions test it first, so after an ending none of them
 * has an effect. Resume also sets the flags of the PauseAndResume beside it, whose frame step then
 * brings the time scale back.
 */
#include "levelflow/screens_manager.h"

#include "dashboard/time_controller.h"
#include "levelflow/finish_line.h"
#include "levelflow/level_loader.h"
#include "levelflow/pause_and_resume.h"
#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/ui/text.h"
#include "vehicle/health.h"

namespace game {

REFLECT_FIELDS(ScreensManager, PauseMenu, FinishedScreen, FailedScreen, HeadUpDisplay,
               TouchControls, PlayerHealth, timeController, LevelText, levelLoader)
REFLECT_METHODS(ScreensManager, Pause, Resume, GameOver, Finished)

namespace {
void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get()) g->setActive(on);
}
void destroy(eng::Engine& e, const eng::Ref<eng::GameObject>& o) {
    if (eng::GameObject* g = o.get()) e.destroy(g);
}
}  // namespace

void ScreensManager::onStart() {
    // Scenes without a level loader (one scene per level) keep the label's own text.
    if (eng::Text* label = LevelText.get())
        if (LevelLoader* loader = levelLoader.get()) label->text = "Level " + loader->LevelName;
    // Sets both cases, so controls left active in the scene are hidden on platforms without touch.
    show(TouchControls, eng::App::isTouch());
}

void ScreensManager::setTimeState(int state) {
    if (TimeController* tc = timeController.get()) tc->TimeState = state;
}

void ScreensManager::setTouchControls(bool on) {
    // Without this test, Resume would bring up the touch controls on every platform.
    if (eng::App::isTouch()) show(TouchControls, on);
}

void ScreensManager::Pause() {
    if (outcome_ != Outcome::Playing) return;
    setTimeState(0);
    show(PauseMenu, true);
    show(FinishedScreen, false);
    show(FailedScreen, false);
    setTouchControls(false);
    show(HeadUpDisplay, false);
}

void ScreensManager::Resume() {
    if (outcome_ != Outcome::Playing) return;
    setTimeState(2);
    show(PauseMenu, false);
    show(FinishedScreen, false);
    show(FailedScreen, false);
    setTouchControls(true);
    show(HeadUpDisplay, true);
    // Starts the fade back to full speed, stops the paused keys from answering and cancels a fade
    // to 0 still under way.
    if (auto* pause = gameObject().getComponent<PauseAndResume>()) {
        pause->ResumeTime = true;
        pause->isPaused = false;
        pause->StopTime = false;
    }
}

void ScreensManager::GameOver() {
    if (outcome_ != Outcome::Playing) return;
    // Set before the screens change, so a call to Finished that follows is refused.
    outcome_ = Outcome::Failed;
    show(FailedScreen, true);
    setTouchControls(false);
    show(HeadUpDisplay, false);
    destroy(engine(), FinishedScreen);
    destroy(engine(), PauseMenu);
    // In a host scene the finish is part of the level, not of this object: a wrecked car
    // rolling over it must not release the next level.
    for (FinishLine* f : engine().findAll<FinishLine>(true))
        engine().destroy(f);
}

void ScreensManager::Finished() {
    if (outcome_ != Outcome::Playing) return;
    outcome_ = Outcome::Finished;
    show(FinishedScreen, true);
    setTouchControls(false);
    show(HeadUpDisplay, false);
    // The car's Health is switched off but not destroyed; a GameOver call after this point is
    // refused by outcome_ in any case.
    if (Health* h = PlayerHealth.get()) h->setEnabled(false);
    destroy(engine(), FailedScreen);
    destroy(engine(), PauseMenu);
}

}  // namespace game
