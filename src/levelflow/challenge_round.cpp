/*
 * Runs one challenge round: it places this object, the finish trigger, at a distance that grows
 * with the round number, then waits for the car to reach it or fail. Either outcome sets over_,
 * which stops further checks, pauses and finishes. The MainCanvasManager does the showing; this
 * class tells it when to pause, resume, finish or end the game.
 */
#include "levelflow/challenge_round.h"

#include <algorithm>

#include "levelflow/main_canvas_manager.h"
#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "vehicle/car_system.h"

namespace game {

REFLECT_FIELDS(ChallengeRound, canvas, RoundText, BaseDistance, DistancePerRound, MaxDistance,
               FallHeight, Round)
REFLECT_METHODS(ChallengeRound, Resume, Pause)

void ChallengeRound::Resume() {
    paused_ = false;
}

void ChallengeRound::Pause() {
    if (over_ || paused_) return;
    MainCanvasManager* c = canvas.get();
    // Checked before the flag is set, so the round never counts as paused here when there is no
    // canvas to pause it.
    if (!c) return;
    paused_ = true;
    c->Pause();
}

eng::GameObject* ChallengeRound::car() const {
    return engine().find("Player");
}

void ChallengeRound::onStart() {
    if (!canvas) canvas = engine().findFirst<MainCanvasManager>();
    const int fallback = canvas ? canvas->LevelNumber : 1;
    // The stored number comes first, then the canvas's LevelNumber, then 1. A stored zero or
    // negative number is raised to 1, so the distance below never drops under BaseDistance through
    // the round count.
    Round = std::max(1, Preferences::get(keys::pref::LevelNumber, fallback));
    const float distance =
        std::min(MaxDistance, BaseDistance + DistancePerRound * float(Round - 1));
    eng::Vec3 p = transform().position();
    // Only z changes; x and y stay as placed in the scene. With a base of 100, 50 per round and a
    // maximum of 300, round 3 lies at 200 and round 6 at 300 instead of 350.
    p.z = distance;
    transform().setPosition(p);
    if (eng::Text* t = RoundText.get()) t->text = "Round " + std::to_string(Round);
}

void ChallengeRound::onFrame() {
    if (over_) return;
    MainCanvasManager* c = canvas.get();
    if (!c) return;
    eng::GameObject* player = car();
    const CarSystem* system = player ? player->getComponent<CarSystem>() : nullptr;
    // A fall needs just the "Player" object, while the second test also needs a CarSystem on it;
    // either one ends the round.
    if ((player && player->transform().position().y <= FallHeight) || (system && system->GameOver)) {
        over_ = true;
        c->GameOver();
        return;
    }
    if (eng::Input::getButtonDown("Escape")) {
        // Pause() and Resume() change the same flag, so the key continues from whatever the screen
        // buttons did last.
        paused_ = !paused_;
        if (paused_)
            c->Pause();
        else
            c->Resume();
    }
}

void ChallengeRound::onTriggerEnter(eng::Collider& other) {
    if (over_) return;
    // Any collider of the car's body counts, once.
    eng::Rigidbody* body = other.attachedRigidbody();
    // A collider on a child object has another name, so the name is read from the body's object;
    // without a body the collider's own object is used.
    eng::GameObject& who = body ? body->gameObject() : other.gameObject();
    if (who.name() != "Player") return;
    // Set before the canvas is told, and also without a canvas, so a second collider of the same
    // car cannot finish the round again.
    over_ = true;
    if (MainCanvasManager* c = canvas.get()) c->Finish();
}

}  // namespace game
