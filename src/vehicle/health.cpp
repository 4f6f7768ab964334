#include "vehicle/health.h"

#include "platform/render/particle_system.h"
#include "platform/ui/slider.h"

namespace game {

REFLECT_FIELDS(Health, health, Armor, TimeAdjustSpeed, SlowMotion, HealthSlider, EngineAboutToFail,
               EngineFailed)

}  // namespace game
