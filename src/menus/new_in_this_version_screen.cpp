/*
 * Registers the button list with reflection; the behaviour runs on enabling.
 */
#include "menus/new_in_this_version_screen.h"

#include "platform/data/reflect.h"

namespace game {
REFLECT_FIELDS(NewInThisVersionScreen, buttons)
}
