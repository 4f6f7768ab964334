/*
 * Moves the time scale by one small step per call, so a caller has to repeat the call every frame
 * to get a ramp.
 */
#include "dashboard/time_manager.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(TimeManager, SlowDownFactor, SlowDownLength)
REFLECT_METHODS(TimeManager, SlowMotion, NormalMotion)

namespace {
constexpr float kNormalPhysicsStep = 0.02f;
}

void TimeManager::SlowMotion() {
    eng::Engine& e = engine();
    float scale = e.time().timeScale - SlowDownFactor * e.time().unscaledDeltaTime;
    // At the floor of 0.2 the physics step is 0.004 s.
    scale = std::clamp(scale, 0.2f, 1.0f);
    e.setTimeScale(scale);
    e.setFixedDeltaTime(scale * kNormalPhysicsStep);
}

void TimeManager::NormalMotion() {
    eng::Engine& e = engine();
    // Unscaled frame time lets the scale climb away from 0, where scaled frame time would be 0
    // too.
    float scale = e.time().timeScale + SlowDownFactor * e.time().unscaledDeltaTime;
    e.setTimeScale(std::clamp(scale, 0.0f, 1.0f));
}

}  // namespace game
