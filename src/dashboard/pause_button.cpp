/*
 * Finds what can pause the current scene and passes the press on to it. Nothing is cached: the
 * start check and each press do their own lookup.
 */
#include "dashboard/pause_button.h"

#include "levelflow/challenge_round.h"
#include "levelflow/pause_and_resume.h"
#include "levelflow/scene_lookup.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(PauseButton)
REFLECT_METHODS(PauseButton, Press)

namespace {
PauseAndResume* levelPause(eng::Engine& e) {
    eng::GameObject* canvas = findObjectAnyState(e, "Canvas");
    return canvas ? canvas->getComponent<PauseAndResume>() : nullptr;
}
}  // namespace

bool PauseButton::canPause() const {
    return levelPause(engine()) || engine().findFirst<ChallengeRound>(true);
}

void PauseButton::onStart() {
    if (!canPause()) gameObject().setActive(false);
}

void PauseButton::Press() {
    // The level's own pause comes first; a ChallengeRound is asked only when the "Canvas" object
    // or its PauseAndResume is not found.
    if (PauseAndResume* p = levelPause(engine())) {
        p->PauseButton();
        return;
    }
    if (ChallengeRound* round = engine().findFirst<ChallengeRound>()) round->Pause();
}

}  // namespace game
