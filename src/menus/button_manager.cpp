/*
 * Lists a level button's three references for reflection.
 */
#include "menus/button_manager.h"

#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(ButtonManager, image, text, button)

}  // namespace game
