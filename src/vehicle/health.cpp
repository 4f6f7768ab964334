/*
 * Mirrors the car's hit points every frame and, when they reach 0, records the failure, switches
 * the effects, takes the controls from the car and calls up the failed screen. GameOver sets
 * GameIsOver, which keeps onFrame from repeating the hand-off and lets onPhysicsStep begin slowing
 * time.
 */
#include "vehicle/health.h"

#include <algorithm>
#include <cmath>

#include "persistence/keys.h"
#include "persistence/save_files.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/particle_system.h"
#include "platform/ui/slider.h"
#include "levelflow/screens_manager.h"
#include "vehicle/car_system.h"

namespace game {

REFLECT_FIELDS(Health, health, Armor, TimeAdjustSpeed, SlowMotion, HealthSlider, EngineAboutToFail,
               EngineFailed)

bool Health::validArmor(float armor) {
    // The comparison alone rejects NaN but would let infinity through.
    return std::isfinite(armor) && armor > 0;
}

void Health::onCreate() {
    if (!validArmor(Armor)) {
        eng::log::error("{}: Health.Armor is {}; it must be a positive number, 1 is used",
                        gameObject().path(), Armor);
        Armor = 1;
    }
}

void Health::onFrame() {
    CarSystem* car = engine().findFirst<CarSystem>();
    if (!car) return;
    health = car->Health;
    if (health <= 0 && !GameIsOver) GameOver();
    if (health <= 35 && EngineAboutToFail) EngineAboutToFail->play();
}

void Health::GameOver() {
    eng::log::info("Game is Over!");
    // With no count saved yet the load gives 0, so the first failure stores 1.
    SaveFiles::save(keys::save::StatsLevelsFailed,
                    SaveFiles::load(keys::save::StatsLevelsFailed, 0) + 1);
    if (EngineAboutToFail) EngineAboutToFail->stop();
    if (EngineFailed) EngineFailed->play();
    GameIsOver = true;
    if (CarSystem* car = engine().findFirst<CarSystem>()) {
        car->GameOver = true;
        car->handBrake = 1;
        car->torque = 0;
        car->Handbraking = true;
        car->RealHandbrake = true;
    }
    if (ScreensManager* screens = engine().findFirst<ScreensManager>()) screens->GameOver();
}

void Health::onPhysicsStep() {
    if (!GameIsOver || !SlowMotion) return;
    const eng::Time& t = engine().time();
    // With TimeAdjustSpeed 0.5 and a fixed step of 0.02 s the scale drops by 0.01 a step, from 1
    // to 0 in 100 steps; max stops it going negative.
    engine().setTimeScale(std::max(0.0f, t.timeScale - TimeAdjustSpeed * t.fixedDeltaTime));
}

}  // namespace game
