/*
 * Loads the stored choices into fields, shows them on the widgets and writes a new choice straight
 * to its save file. onCreate fetches the sensitivity before onStart hands it to the slider, while
 * onStart and ChangeTouchLayout share markSelection, so a loaded layout and a chosen one are shown
 * the same way.
 */
#include "menus/touch_layout_changer.h"

#include "persistence/save_files.h"
#include "platform/ui/image.h"

namespace game {

REFLECT_FIELDS(TouchLayoutChanger, touchLayout, touchLayoutChanged, settingsTouchButtons,
               SelectionColor, SenstivitySlider, Senstivity)
REFLECT_METHODS(TouchLayoutChanger, ChangeTouchLayout, SetSenstivity)

void TouchLayoutChanger::onCreate() {
    Senstivity = SaveFiles::load(keys::save::Senstivity, keys::defaults::Senstivity);
}

void TouchLayoutChanger::onStart() {
    touchLayout = SaveFiles::exists(keys::save::TouchLayout)
                      ? SaveFiles::load(keys::save::TouchLayout, keys::defaults::TouchLayout)
                      : keys::defaults::TouchLayout;
    touchLayoutChanged =
        SaveFiles::exists(keys::save::TouchLayoutChanged)
            ? SaveFiles::load(keys::save::TouchLayoutChanged, keys::defaults::TouchLayoutChanged)
            : keys::defaults::TouchLayoutChanged;
    markSelection(touchLayout);
    // Without notifying: showing the stored value is not a change to store.
    if (SenstivitySlider) SenstivitySlider->setValueWithoutNotify(Senstivity);
}

void TouchLayoutChanger::ChangeTouchLayout(int Number) {
    SaveFiles::save(keys::save::TouchLayout, Number);
    markSelection(Number);
    if (!touchLayoutChanged) SaveFiles::save(keys::save::TouchLayoutChanged, true);
}

void TouchLayoutChanger::SetSenstivity(float senstivity) {
    Senstivity = senstivity;
    SaveFiles::save(keys::save::Senstivity, senstivity);
}

// touchLayout follows only when a button that has an Image matches. With buttons 0 and 5, a call
// with 3 turns both white and leaves the field as it was, although ChangeTouchLayout has already
// stored 3.
void TouchLayoutChanger::markSelection(int number) {
    for (const SettingsTouchButtons& b : settingsTouchButtons) {
        eng::Image* image = b.Button ? b.Button->getComponent<eng::Image>() : nullptr;
        if (!image) continue;
        if (b.Number == number) {
            image->color = SelectionColor;
            touchLayout = number;
        } else {
            image->color = eng::Color{1, 1, 1, 1};
        }
    }
}

}  // namespace game
