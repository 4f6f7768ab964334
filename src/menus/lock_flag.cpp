/*
 * Compares the flag's own active state with the button's lock and calls setActive only when they
 * differ.
 */
#include "menus/lock_flag.h"

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(LockFlag, Button, Flag)

void LockFlag::onLateFrame() {
    if (!Button || !Flag) return;
    const bool locked = !Button->interactable;
    if (Flag->activeSelf() != locked) Flag->setActive(locked);
}

}  // namespace game
