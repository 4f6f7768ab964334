#include "platform/ui/pointer_event.h"

namespace eng {

const char* pointerEventName(PointerEventType type) {
    switch (type) {
        case PointerEventType::PointerEnter:
            return "PointerEnter";
        case PointerEventType::PointerExit:
            return "PointerExit";
        case PointerEventType::PointerDown:
            return "PointerDown";
        case PointerEventType::PointerUp:
            return "PointerUp";
        case PointerEventType::PointerClick:
            return "PointerClick";
        case PointerEventType::BeginDrag:
            return "BeginDrag";
        case PointerEventType::Drag:
            return "Drag";
        case PointerEventType::EndDrag:
            return "EndDrag";
    }
    return "?";
}

}  // namespace eng
