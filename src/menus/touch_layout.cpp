/*
 * Compares each group's Number with the stored one, so groups sharing a number show together and
 * an unmatched number leaves none active.
 */
#include "menus/touch_layout.h"

#include "persistence/save_files.h"

namespace game {

REFLECT_FIELDS(TouchLayout, buttonsLayouts, touchLayout)

void TouchLayout::onStart() {
    touchLayout = SaveFiles::exists(keys::save::TouchLayout)
                      ? SaveFiles::load(keys::save::TouchLayout, 0)
                      : 0;
    for (const ButtonsLayout& b : buttonsLayouts)
        if (b.Object) b.Object->setActive(b.Number == touchLayout);
}

}  // namespace game
