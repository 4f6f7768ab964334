/*
 * The single call in onCreate does all the work.
 */
#include "menus/dont_destroy.h"

#include "platform/core/engine.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(DontDestroy)

void DontDestroy::onCreate() {
    engine().keepAcrossLoads(gameObject());
}

}  // namespace game
