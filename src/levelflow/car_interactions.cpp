/*
 * Decides whether the level is won or lost from the car's height and its trigger contacts, and
 * shows the matching end screen. Creation gathers the screens and the pause component, and start
 * reads the stored progress; two short sequences then hide the screens and reset cursor and time
 * scale. After that onFrame watches for falls and onTriggerEnter for the goal. The flags Failed
 * and Finished link the two: a failure blocks a later goal, and a finish blocks the shallower fall
 * check.
 */
#include "levelflow/car_interactions.h"

#include "levelflow/pause_and_resume.h"
#include "levelflow/scene_lookup.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_manager.h"
#include "platform/physics/collider.h"
#include "platform/ui/cursor.h"

namespace game {

REFLECT_FIELDS(CarInteractions, FailedScreen, FinishedScreen, releasedLevelStatic, releasedLevel,
               PauseandResume, Finished, Failed, Test)

namespace {
constexpr float kFallHeight = -9;      // off the course
constexpr float kDeepFallHeight = -25;  // gone for good, whatever happened before
}  // namespace

void CarInteractions::onCreate() {
    if (eng::GameObject* canvas = findObjectAnyState(engine(), "Canvas"))
        PauseandResume = canvas->getComponent<PauseAndResume>();
    // When a PauseAndResume is found, its screens replace the ones set on this component.
    if (auto* pause = engine().findFirst<PauseAndResume>(true)) {
        FailedScreen = pause->FailedScreen;
        FinishedScreen = pause->FinishedScreen;
    }
    startSequence(DisableObjects());
    loadingImage = findObjectAnyState(engine(), "LoadingScreenStatic");
    if (eng::SceneManager* scenes = eng::SceneManager::of(engine()))
        releasedLevel = scenes->activeSceneIndex();
    Test = std::to_string(releasedLevel);
    eng::Cursor::setVisible(false);
}

eng::Sequence CarInteractions::DisableObjects() {
    // Real time is used so that the wait also ends while the time scale is 0.
    co_await eng::waitRealSeconds(0.25);
    if (eng::GameObject* s = FailedScreen.get()) s->setActive(false);
    if (eng::GameObject* s = FinishedScreen.get()) s->setActive(false);
}

void CarInteractions::onStart() {
    // Without a stored value the field keeps what it had, which is 1 by default.
    if (Preferences::has(keys::pref::Level)) releasedLevelStatic = Preferences::get(keys::pref::Level);
    startSequence(DisableCursor());
    StaticPlayerPosition = transform().position().y;
}

eng::Sequence CarInteractions::DisableCursor() {
    co_await eng::waitRealSeconds(0.03);
    eng::Cursor::setVisible(false);
    // The level starts at normal speed whatever time scale was in force when the scene began.
    engine().setTimeScale(1);
}

void CarInteractions::hideLevelText() {
    if (eng::GameObject* label = engine().find("LevelText")) label->setActive(false);
}

void CarInteractions::onFrame() {
    // This check ignores Finished, so a car that drops far enough after the goal still fails.
    if (transform().position().y <= kDeepFallHeight) Failed = true;
    // Nothing here clears Failed, so the screen and cursor are shown again on every later frame,
    // also after the shallower fall below.
    if (Failed) {
        eng::Cursor::setVisible(true);
        if (eng::GameObject* s = FailedScreen.get()) s->setActive(true);
    }
    eng::GameObject* player = engine().find("Player");
    // The limit itself counts: at exactly -9 the level is lost. The car is looked up by name each
    // frame, and the check is skipped when it is not found.
    if (player && player->transform().position().y <= kFallHeight && !Finished) {
        if (eng::GameObject* s = FailedScreen.get()) s->setActive(true);
        if (PauseAndResume* p = PauseandResume.get()) p->setEnabled(false);
        hideLevelText();
        Failed = true;
    }
}

void CarInteractions::onTriggerEnter(eng::Collider& other) {
    if (Failed) return;
    if (other.gameObject().name() != "Goal") return;
    Finished = true;
    if (eng::GameObject* s = FinishedScreen.get()) s->setActive(true);
    if (eng::GameObject* failed = engine().find("Failed")) engine().destroy(failed);
    // With the end screen up, the pause component is switched off, as it is after a fall.
    if (PauseAndResume* p = PauseandResume.get()) p->setEnabled(false);
    eng::Cursor::setVisible(true);
    hideLevelText();
    // Replaying an earlier level keeps the progress: with 5 released, finishing scene 3 writes
    // nothing, while scene 5 or 6 is stored.
    if (releasedLevel >= releasedLevelStatic) {
        releasedLevelStatic = releasedLevel;
        Preferences::set(keys::pref::Level, releasedLevel);
    }
}

}  // namespace game
