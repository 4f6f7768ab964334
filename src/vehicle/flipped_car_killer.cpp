/*
 * Counts steps while the trigger volume is occupied and the car is nearly at rest, then sets the
 * car's Health to 0. The trigger callbacks open and close the count, onFrame takes the steps, and
 * CountNext allows the next one after a wait.
 */
#include "vehicle/flipped_car_killer.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "vehicle/car_system.h"

namespace game {

REFLECT_FIELDS(FlippedCarKiller, Magnitude, Count, Counted, CountAllowed)

namespace {
constexpr double kStepSeconds = 0.8;
constexpr float kRestSpeed = 3;
constexpr float kSteps = 5;
}  // namespace

void FlippedCarKiller::onTriggerEnter(eng::Collider& other) {
    if (other.gameObject().compareTag("Player")) return;
    eng::log::info("Collided");
    CountAllowed = true;
}

void FlippedCarKiller::onTriggerExit(eng::Collider& other) {
    if (other.gameObject().compareTag("Player")) return;
    CountAllowed = false;
    Count = 0;
}

void FlippedCarKiller::onFrame() {
    if (!car_) car_ = engine().findFirst<CarSystem>();
    CarSystem* car = car_.get();
    if (!car) return;
    Magnitude = car->Magnitude;
    if (Magnitude <= kRestSpeed && CountAllowed && Counted) {
        // The first step is taken at once and the fifth after 3.2 s, so an uninterrupted count
        // ends the run after about 4 s.
        if (Count >= kSteps) {
            car->Health = 0;
        } else {
            // Keeps onFrame from starting another wait while one is running.
            Counted = false;
            Count += 1;
            startSequence(CountNext());
        }
    }
}

eng::Sequence FlippedCarKiller::CountNext() {
    co_await eng::waitRealSeconds(kStepSeconds);
    Counted = true;
    eng::log::info("Counted");
}

}  // namespace game
