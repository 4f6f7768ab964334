/*
 * Applies the chosen time state every frame, leaving the slow and normal ramps to the TimeManager
 * and doing the stop and the fast ramp itself.
 */
#include "dashboard/time_controller.h"

#include <algorithm>

#include "dashboard/time_manager.h"
#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(TimeController, TimeState, ChangeTime, timeManager)

void TimeController::onStart() {
    // Replaces any state set before the start, so the level begins on the ramp to normal speed.
    TimeState = 2;
}

void TimeController::onFrame() {
    eng::Engine& e = engine();
    switch (TimeState) {
        case 0:
            e.setTimeScale(0);
            break;
        case 1:
            if (TimeManager* m = timeManager.get()) m->SlowMotion();
            break;
        case 2:
            if (TimeManager* m = timeManager.get()) m->NormalMotion();
            break;
        case 3: {
            float scale = std::clamp(e.time().timeScale, 0.0f, 2.0f);
            // Near the top the ramp ends and the scale is held at exactly 2. With ChangeTime at
            // 0.05 a frame of 0.01 s adds 0.2, so 1.0 needs about five frames.
            if (scale > 1.95f) {
                e.setTimeScale(2);
                break;
            }
            // May pass 2 for one frame; the next frame's clamp brings it back.
            if (ChangeTime > 0) scale += (1.0f / ChangeTime) * e.time().unscaledDeltaTime;
            e.setTimeScale(scale);
            break;
        }
        default:
            break;
    }
}

}  // namespace game
