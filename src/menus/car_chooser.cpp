/*
 * Steps a car number up or down and writes it to the preferences at once, so readers of that key
 * need no call from here.
 */
#include "menus/car_chooser.h"

#include "persistence/preferences.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(CarChooser, Carnumber, MaxCarNumber, BackBtn, NextBtn)
REFLECT_METHODS(CarChooser, Next, Back)
void CarChooser::onFrame() {
    // With MaxCarNumber 2 the range is 0 to 2; Next and Back do not check it themselves.
    if (BackBtn) BackBtn->interactable = Carnumber > 0;
    if (NextBtn) NextBtn->interactable = Carnumber < MaxCarNumber;
}

void CarChooser::Next() {
    Carnumber += 1;
    Preferences::set(keys::pref::Car, Carnumber);
}

void CarChooser::Back() {
    Carnumber -= 1;
    Preferences::set(keys::pref::Car, Carnumber);
}

}  // namespace game
