/*
 * Turns pointer presses on a screen control into button events for the input system, with held_
 * pairing each release with an earlier press.
 */
#include "dashboard/virtual_button.h"

#include "platform/input/input.h"

namespace game {

REFLECT_FIELDS(VirtualButton, ButtonName)
REFLECT_METHODS(VirtualButton, Press, Release)

void VirtualButton::Press() {
    eng::Input* input = eng::Input::current();
    // A second Press while held pushes nothing, so one release is enough to end it.
    if (!input || ButtonName.empty() || held_) return;
    held_ = true;
    input->push(eng::InputEvent::button(ButtonName, true));
}

void VirtualButton::Release() {
    eng::Input* input = eng::Input::current();
    // Without a press there is nothing to let go, so disabling an untouched control pushes no
    // event.
    if (!input || !held_) return;
    held_ = false;
    input->push(eng::InputEvent::button(ButtonName, false));
}

void VirtualButton::onDisable() {
    // A control hidden under a finger lets its button go.
    Release();
}

}  // namespace game
