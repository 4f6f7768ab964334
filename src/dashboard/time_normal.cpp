/*
 * Sets the time scale to 1 in one step and leaves the physics step unchanged.
 */
#include "dashboard/time_normal.h"

#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(TimeNormal)
REFLECT_METHODS(TimeNormal, NormalTime)

void TimeNormal::NormalTime() {
    engine().setTimeScale(1);
}

}  // namespace game
