/*
 * Turns queued input into pointer events on interface objects and into text for the focused input
 * field. The input calls only queue; process() replays them in order through down, move and up.
 * These find the topmost element with hitTest, climb to the nearest object that handles the event
 * and deliver it with sendTo. The entries in pointers_ carry position, hover chain, pressed object
 * and drag target from one event to the next. A delivery marks the layout stale, and the next hit
 * test redoes it.
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace eng {

void EventSystem::pointerDown(int id, Vec2 p) {
    queue_.push_back({Queued::Kind::Down, id, p, {}, {}});
}
void EventSystem::pointerMove(int id, Vec2 p) {
    queue_.push_back({Queued::Kind::Move, id, p, {}, {}});
}
void EventSystem::pointerUp(int id, Vec2 p) {
    queue_.push_back({Queued::Kind::Up, id, p, {}, {}});
}
// Mouse motion is queued once, under the left button's id; process() passes it on to the other
// buttons.
void EventSystem::mouseMove(Vec2 p) {
    queue_.push_back({Queued::Kind::MouseMove, kMouseLeft, p, {}, {}});
}
void EventSystem::textInput(std::string utf8) {
    queue_.push_back({Queued::Kind::Text, 0, {}, std::move(utf8), {}});
}
void EventSystem::editKey(EditKey key) {
    queue_.push_back({Queued::Kind::Key, 0, {}, {}, key});
}

void EventSystem::process() {
    if (queue_.empty()) return;
    // Handlers may queue more (a test helper, a component); those wait for the next call.
    std::vector<Queued> batch;
    batch.swap(queue_);
    // Elements may have changed since the last batch, so its first hit test lays out again.
    needLayout_ = true;
    for (auto& q : batch) {
        switch (q.kind) {
            case Queued::Kind::Down:
                down(q.id, q.position);
                break;
            case Queued::Kind::Move:
                move(q.id, q.position);
                break;
            case Queued::Kind::Up:
                up(q.id, q.position);
                break;
            case Queued::Kind::MouseMove:
                // The left button's pointer also carries the mouse's hover, so it moves even when
                // not held. The count test keeps operator[] from creating entries for buttons
                // never pressed.
                for (int id : {kMouseLeft, kMouseRight, kMouseMiddle})
                    if (id == kMouseLeft || (pointers_.count(id) && pointers_[id].held))
                        move(id, q.position);
                break;
            case Queued::Kind::Text:
                // Focus is looked up for each entry, so a press earlier in the batch can decide
                // where the text goes; with no focus the text is dropped.
                if (InputField* f = focused_.get()) f->insertText(q.text);
                break;
            case Queued::Kind::Key:
                if (InputField* f = focused_.get()) f->editKey(q.key);
                break;
        }
    }
}

GameObject* EventSystem::raycast(Vec2 p) {
    needLayout_ = true;
    return hitTest(p);
}

GameObject* EventSystem::hitTest(Vec2 p) {
    // A handler may have moved, shown or hidden elements since the last event.
    if (needLayout_) {
        ui_.layout();
        needLayout_ = false;
    }
    const auto& order = ui_.drawOrder();
    // What is drawn last lies on top, so the search runs from the back of the list.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget || !g->isActiveAndEnabled() || g->isBeingDestroyed()) continue;
        if (!g->rectTransform().containsScreenPoint(p)) continue;
        // A panel that does not block lets the search go on to whatever lies beneath it.
        if (!CanvasGroup::blocksRaycastsAt(g->gameObject())) continue;
        return &g->gameObject();
    }
    return nullptr;
}

EventSystem::Pointer& EventSystem::pointerState(int id, Vec2 p) {
    auto [it, fresh] = pointers_.try_emplace(id);
    Pointer& ptr = it->second;
    if (fresh) {
        ptr.data.pointerId = id;
        // Set in advance so that a new pointer's first delta is 0 and not its distance from the
        // origin.
        ptr.data.position = p;
    }
    ptr.data.delta = p - ptr.data.position;
    ptr.data.position = p;
    ptr.data.used = false;
    return ptr;
}

bool EventSystem::sendTo(GameObject* object, PointerEventType type, PointerEventData& data) {
    if (!object || object->isBeingDestroyed() || !object->activeInHierarchy()) return false;
    // Collected as Refs before any call, because a handler may change the object's component list.
    // The result tells whether a handler was found, even if an earlier one disabled it before its
    // turn.
    std::vector<Ref<Component>> targets;
    for (auto& c : object->components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get());
            h && c->isActiveAndEnabled() && h->handlesPointerEvent(type))
            targets.emplace_back(c.get());
    for (auto& t : targets) {
        // A handler earlier in the list may have disabled or removed the next one.
        Component* c = t.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        dynamic_cast<PointerHandler*>(c)->onPointerEvent(type, data);
        needLayout_ = true;
    }
    return !targets.empty();
}

// Begins with the object itself, so the innermost object that handles the event wins.
GameObject* EventSystem::handlerFor(GameObject* start, PointerEventType type) const {
    for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
        GameObject& g = t->gameObject();
        for (auto& c : g.components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get());
                h && c->isActiveAndEnabled() && h->handlesPointerEvent(type))
                return &g;
    }
    return nullptr;
}

// Compares the old and new chains from the hit element up to the root and notifies only the
// differences. Moving from B to its sibling C under A sends Exit to B, then Enter to C, and
// nothing to A.
void EventSystem::updateHover(Pointer& ptr, GameObject* hit) {
    std::vector<Ref<GameObject>> chain;
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        chain.emplace_back(&t->gameObject());
    auto contains = [](const std::vector<Ref<GameObject>>& v, const Ref<GameObject>& g) {
        return std::find(v.begin(), v.end(), g) != v.end();
    };
    // Kept as a copy, and the new state is stored before any event goes out, so handlers already
    // see the new hover.
    const auto old = ptr.hoverChain;
    ptr.hoverChain = chain;
    ptr.data.pointerEnter = hit;
    for (auto& g : old)
        if (g && !contains(chain, g)) sendTo(g.get(), PointerEventType::PointerExit, ptr.data);
    // Enter outermost first, as the pointer crosses into the parents before the child.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (*it && !contains(old, *it)) sendTo(it->get(), PointerEventType::PointerEnter, ptr.data);
}

void EventSystem::down(int id, Vec2 p) {
    Pointer& ptr = pointerState(id, p);
    if (ptr.held) return;  // a second press without a release: ignore it
    GameObject* hit = hitTest(p);
    // The left button and fingers hover; the other mouse buttons leave hover alone.
    if (id == kMouseLeft || id >= 0) updateHover(ptr, hit);
    ptr.held = true;
    ptr.data.pressPosition = p;
    ptr.data.delta = Vec2(0);
    ptr.data.dragging = false;
    ptr.data.eligibleForClick = true;
    ptr.data.pressEventCamera = nullptr;  // screen-overlay canvases need no camera

    // A press on the focused field or on something below it keeps the focus; a press elsewhere, or
    // on nothing, ends it.
    if (InputField* f = focused_.get()) {
        const bool inside = hit && hit->transform().isChildOf(&f->transform());
        if (!inside && hit != &f->gameObject()) f->deactivate();
    }
    GameObject* press = handlerFor(hit, PointerEventType::PointerDown);
    // An object that handles only clicks can still be the pressed one, which up() needs in order
    // to click it.
    if (!press) press = handlerFor(hit, PointerEventType::PointerClick);
    ptr.press = press;
    ptr.data.pointerPress = press;
    // Sought separately from the press, so a press on a button inside a draggable panel can still
    // drag the panel.
    ptr.drag = handlerFor(hit, PointerEventType::Drag);
    if (press) sendTo(press, PointerEventType::PointerDown, ptr.data);
}

void EventSystem::move(int id, Vec2 p) {
    if (id >= 0 && !pointers_.count(id)) return;  // a finger is known from its press
    Pointer& ptr = pointerState(id, p);
    if (id == kMouseLeft || (id >= 0 && ptr.held)) updateHover(ptr, hitTest(p));
    if (!ptr.held) return;
    GameObject* drag = ptr.drag.get();
    if (!drag) return;
    // Measured from the press position, so slow movement adds up. With a threshold of 10, a
    // pointer 6 across and 8 down is 10 away and starts the drag; BeginDrag and the first Drag
    // then go out in the same move.
    if (!ptr.data.dragging && glm::length(p - ptr.data.pressPosition) >= dragThreshold) {
        ptr.data.dragging = true;
        sendTo(drag, PointerEventType::BeginDrag, ptr.data);
    }
    if (ptr.data.dragging) sendTo(drag, PointerEventType::Drag, ptr.data);
}

void EventSystem::up(int id, Vec2 p) {
    if (id >= 0 && !pointers_.count(id)) return;
    Pointer& ptr = pointerState(id, p);
    if (!ptr.held) return;
    GameObject* hit = hitTest(p);
    if (id == kMouseLeft) updateHover(ptr, hit);
    ptr.held = false;
    GameObject* press = ptr.press.get();
    if (press) sendTo(press, PointerEventType::PointerUp, ptr.data);
    GameObject* clickTarget = handlerFor(hit, PointerEventType::PointerClick);
    // The click needs the release to resolve to the very object that was pressed, so pressing A
    // and releasing over B clicks neither. A handler can prevent it by clearing eligibleForClick
    // in the event data.
    if (press && ptr.data.eligibleForClick && clickTarget == press) {
        ++ptr.data.clickCount;
        sendTo(press, PointerEventType::PointerClick, ptr.data);
    }
    // Follows PointerUp and any click, and is sent only if the drag really began.
    if (ptr.data.dragging) sendTo(ptr.drag.get(), PointerEventType::EndDrag, ptr.data);
    ptr.data.dragging = false;
    ptr.data.eligibleForClick = false;
    ptr.press = nullptr;
    ptr.drag = nullptr;
    ptr.data.pointerPress = nullptr;
    if (id >= 0) {
        // A finger is gone once lifted: it leaves whatever it was over.
        updateHover(ptr, nullptr);
        // Erased last, because the exit events above still use this entry's data. The finger's
        // next press starts with a fresh entry and a click count from zero.
        pointers_.erase(id);
    }
}

// Null for an unknown pointer. A finger's data lasts only until it is lifted, so the result should
// not be kept.
const PointerEventData* EventSystem::pointer(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

bool EventSystem::isPointerOverElement(int id) const {
    auto it = pointers_.find(id);
    // The front of the chain is the element that was hit; its Ref tests false once that object is
    // destroyed.
    return it != pointers_.end() && !it->second.hoverChain.empty() && it->second.hoverChain.front();
}

int EventSystem::heldPointerCount() const {
    int n = 0;
    for (auto& [id, p] : pointers_)
        n += p.held ? 1 : 0;
    return n;
}

}  // namespace eng
