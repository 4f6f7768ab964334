/*
 * Forwards each button's fixed level to the engine's quality setting and keeps no state.
 */
#include "menus/options_buttons.h"

#include "platform/data/reflect.h"
#include "platform/render/quality.h"

namespace game {

REFLECT_FIELDS(OptionsButtons)
REFLECT_METHODS(OptionsButtons, Lowest, VeryLow, Low, Medium, High, VeryHigh, Highest)

void OptionsButtons::apply(int level) {
    eng::Quality::apply(level);
}

}  // namespace game
