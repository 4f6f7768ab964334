/*
 * Turns a pointer click into a run of the onClick list and leaves other pointer events to
 * Selectable.
 */
#include "platform/ui/button.h"

#include "platform/core/game_object.h"

namespace eng {

REFLECT_DERIVED(Button, Selectable, onClick)

void Button::press() {
    // Tested here, so calls from code obey the same condition as clicks.
    if (isActiveAndEnabled() && isInteractable()) onClick.invoke();
}

bool Button::handlesPointerEvent(PointerEventType type) const {
    return type == PointerEventType::PointerClick || Selectable::handlesPointerEvent(type);
}

void Button::onPointerEvent(PointerEventType type, PointerEventData& data) {
    if (type == PointerEventType::PointerClick) {
        press();
        return;
    }
    Selectable::onPointerEvent(type, data);
}

}  // namespace eng
