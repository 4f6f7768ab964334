/*
 * Matches a pointer event against the entries in order, running each match's scene callback before
 * its code listeners.
 */
#include "platform/ui/event_trigger.h"

namespace eng {

REFLECT_FIELDS(EventTrigger, triggers)

EventTriggerEntry& EventTrigger::add(PointerEventType type,
                                     std::function<void(PointerEventData&)> listener) {
    EventTriggerEntry e;
    e.eventID = type;
    if (listener) e.listeners.push_back(std::move(listener));
    triggers.push_back(std::move(e));
    // The reference points into the vector, so a later add() can invalidate it.
    return triggers.back();
}

bool EventTrigger::handlesPointerEvent(PointerEventType type) const {
    for (const auto& e : triggers)
        if (e.eventID == type) return true;
    return false;
}

void EventTrigger::onPointerEvent(PointerEventType type, PointerEventData& data) {
    // Index loop: a listener may append entries (a component wiring itself up).
    for (size_t i = 0; i < triggers.size(); ++i) {
        if (triggers[i].eventID != type) continue;
        triggers[i].callback.invoke();
        // A copy, because a listener that appends entries can reallocate `triggers` and destroy
        // the functions being run.
        const auto listeners = triggers[i].listeners;
        for (const auto& l : listeners)
            l(data);
    }
}

}  // namespace eng
