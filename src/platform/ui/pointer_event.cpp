/*
 * Names pointer event types and maps world points to screen pixels.
 */
#include "platform/ui/pointer_event.h"

#include "platform/render/camera.h"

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
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new type lacks a name.
    return "?";
}

Vec2 worldToScreenPoint(const GameObject* camera, Vec3 world) {
    // An object without a Camera is treated like a null camera: x and y pass through unchanged.
    if (const Camera* c = camera ? camera->getComponent<Camera>() : nullptr) {
        const Vec3 p = c->worldToScreenPoint(world);
        return {p.x, p.y};
    }
    return {world.x, world.y};
}

}  // namespace eng
