#pragma once
// EventTrigger: per pointer event type, a list of bound scene calls plus code listeners
// that get the pointer event itself (the steering wheel reads press and drag positions).
// It handles exactly the event types it has entries for; an entry fires for every
// pointer (mouse or finger) that causes the event. Main thread only.
#include <functional>
#include <vector>

#include "platform/data/reflect.h"
#include "platform/data/scene_event.h"
#include "platform/ui/pointer_event.h"

namespace eng {

REFLECT_ENUM(PointerEventType, PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick,
             BeginDrag, Drag, EndDrag)

struct EventTriggerEntry {
    PointerEventType eventID = PointerEventType::PointerClick;
    SceneEvent callback;
    /// Code listeners with the event (not saved in scenes).
    std::vector<std::function<void(PointerEventData&)>> listeners;
};
REFLECT_RECORD(EventTriggerEntry, eventID, callback)

class EventTrigger final : public Component, public PointerHandler {
  public:
    std::vector<EventTriggerEntry> triggers;

    /// Appends an entry for `type` with one code listener.
    EventTriggerEntry& add(PointerEventType type, std::function<void(PointerEventData&)> listener);

    bool handlesPointerEvent(PointerEventType type) const override;
    void onPointerEvent(PointerEventType type, PointerEventData& data) override;
};

}  // namespace eng
