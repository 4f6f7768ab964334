/*
 * Tests the engine's touchMode in onCreate and deactivates the owning object when unset.
 */
#include "menus/touch_only.h"

#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(TouchOnly)

void TouchOnly::onCreate() {
    if (!engine().config().touchMode) gameObject().setActive(false);
}

}  // namespace game
