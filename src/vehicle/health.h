#pragma once
// Health: the car's hit points as the rest of the game sees them — a copy of the car's
// Health, the armour that divides collision damage, the health bar and the engine smoke.
// Sits on the car's root object beside CarSystem. The car controller takes `Armor` as
// its DamageDefender before the first frame and sets the health bar at creation.
//
// Every frame it copies the car's hit points; at 35 or less the engine smokes, and at 0
// the failure hand-off runs once: the log line "Game is Over!", one more failed level in
// "StatsLevelsFailed", the failed-engine smoke, the car loses its drive and holds the
// handbrake, and the in-level screens' ScreensManager.GameOver() shows the failed screen.
// From then on every physics step lowers the time scale by TimeAdjustSpeed per second of
// physics time, down to 0 (where the physics steps, and this lowering, stop).
//
// An armour of 0 or below, or not a number, would turn every hit into infinite or NaN
// damage: it is reported once as a scene error and taken as 1. Main thread only.
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class ParticleSystem;
class Slider;
}  // namespace eng

namespace game {

class CarSystem;

class Health : public eng::Component {
  public:
    float health = 100;         ///< copy of the car's hit points
    float Armor = 3;            ///< collision damage is divided by it
    float TimeAdjustSpeed = 0;  ///< time-scale units per second of physics time after failure
    bool SlowMotion = true;     ///< slow time down after failure
    eng::Ref<eng::Slider> HealthSlider;               ///< the health bar
    eng::Ref<eng::ParticleSystem> EngineAboutToFail;  ///< smoke at 35 hit points or less
    eng::Ref<eng::ParticleSystem> EngineFailed;       ///< smoke from failure on

    bool gameIsOver() const { return GameIsOver; }

    /// A finite armour above 0.
    static bool validArmor(float armor);

    void onCreate() override;
    void onFrame() override;
    void onPhysicsStep() override;

  private:
    void GameOver();

    bool GameIsOver = false;
};

}  // namespace game
