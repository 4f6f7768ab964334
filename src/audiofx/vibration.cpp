/*
 * Gates rumble requests on a stored setting: rumble asks allowed and then hands over to rumbleNow,
 * which does nothing without a current input object.
 */
#include "audiofx/vibration.h"

#include "persistence/keys.h"
#include "persistence/preferences.h"
#include "platform/input/input.h"

namespace game {

bool Vibration::allowed() {
    return Preferences::get(keys::pref::GamePadVibration, 0) == 0;
}

void Vibration::rumble(Strength s, float seconds) {
    if (allowed()) rumbleNow(s, seconds);
}

void Vibration::rumbleNow(Strength s, float seconds) {
    if (eng::Input* input = eng::Input::current()) input->rumble(s.low, s.high, seconds);
}

}  // namespace game
