#pragma once
// Pointer events of the user interface. The mouse and every touch finger are separate
// pointers, each with its own press, drag and release, so several controls can be held
// at once (gas, brake and the steering wheel). Positions are screen pixels from the
// bottom-left corner, y up. Main thread only.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace eng {

/// Pointer ids: the mouse buttons are negative, touch fingers are their finger id (>= 0).
inline constexpr int kMouseLeft = -1;
inline constexpr int kMouseRight = -2;
inline constexpr int kMouseMiddle = -3;

enum class PointerEventType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag,
};
const char* pointerEventName(PointerEventType type);

/// What a handler is told about a pointer. Valid only during the call.
struct PointerEventData {
    int pointerId = kMouseLeft;
    Vec2 position{0};       ///< px, now
    Vec2 pressPosition{0};  ///< px, where the press began
    Vec2 delta{0};          ///< px moved since the previous event of this pointer
    /// The camera that sees the pressed element; null for screen-overlay canvases, whose
    /// world positions already are screen pixels.
    Ref<GameObject> pressEventCamera;
    Ref<GameObject> pointerEnter;  ///< the topmost element under the pointer
    Ref<GameObject> pointerPress;  ///< the object that took the press
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    bool used = false;  ///< a handler may mark the event used
    bool isTouch() const { return pointerId >= 0; }
};

/// Implemented by components that take pointer events (Button, Slider, EventTrigger,
/// TabButton...). The event system sends each event to the first object, from the
/// element under the pointer up through its parents, that has an active and enabled
/// component handling that event type.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual bool handlesPointerEvent(PointerEventType type) const = 0;
    virtual void onPointerEvent(PointerEventType type, PointerEventData& data) = 0;
};

/// Where a world point shows on the screen, in px, as seen by `camera` (an object with a
/// Camera); for a null camera (screen-overlay canvases) the point's x and y as they are.
Vec2 worldToScreenPoint(const GameObject* camera, Vec3 world);

}  // namespace eng
