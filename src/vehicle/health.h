#pragma once
// Health: the car's hit points as the rest of the game sees them — a copy of the car's
// Health, the armour that divides collision damage, the health bar and the engine smoke.
// Sits on the car's root object beside CarSystem. The car controller takes `Armor` as
// its DamageDefender before the first frame and sets the health bar at creation.
// Main thread only.
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace eng {
class ParticleSystem;
class Slider;
}  // namespace eng

namespace game {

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

  private:
    bool GameIsOver = false;
};

}  // namespace game
