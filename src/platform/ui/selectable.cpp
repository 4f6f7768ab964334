/*
 * Keeps the ids of the pointers over the control and of those holding it, and works out the visual
 * state from them whenever it is asked for. Pointer events edit the two lists and then retint the
 * target graphic. The interactable flag and the canvas groups are read afresh on each query, so a
 * change to them shows at the next refreshTint. Enabling registers the control with the UI system;
 * disabling takes it out and forgets its pointers.
 */
#include "platform/ui/selectable.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace eng {

REFLECT_FIELDS(Selectable, interactable, targetGraphic, colors)

namespace {
// An id is stored at most once, so a repeated enter or press is undone by a single exit or
// release.
void addId(std::vector<int>& v, int id) {
    if (std::find(v.begin(), v.end(), id) == v.end()) v.push_back(id);
}
void removeId(std::vector<int>& v, int id) {
    v.erase(std::remove(v.begin(), v.end(), id), v.end());
}
}  // namespace

bool Selectable::isInteractable() const {
    return interactable && CanvasGroup::interactableAt(gameObject());
}

SelectionState Selectable::currentState() const {
    if (!isInteractable()) return SelectionState::Disabled;
    // The same id has to be in both lists. If pointer 1 pressed here and slid off while pointer 2
    // hovers, the result is Highlighted, not Pressed.
    for (int id : pressing_)
        if (std::find(hovering_.begin(), hovering_.end(), id) != hovering_.end())
            return SelectionState::Pressed;
    if (!hovering_.empty()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::refreshTint() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    Color c = colors.normalColor;
    switch (currentState()) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    const float k = colors.colorMultiplier;
    // The cap covers alpha as well: with a multiplier of 2 the default disabled alpha of 0.5
    // becomes 1 and the fade is gone.
    g->setTint({std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f),
                std::min(c.a * k, 1.0f)});
}

bool Selectable::handlesPointerEvent(PointerEventType type) const {
    return type == PointerEventType::PointerEnter || type == PointerEventType::PointerExit ||
           type == PointerEventType::PointerDown || type == PointerEventType::PointerUp;
}

void Selectable::onPointerEvent(PointerEventType type, PointerEventData& data) {
    switch (type) {
        case PointerEventType::PointerEnter:
            addId(hovering_, data.pointerId);
            break;
        case PointerEventType::PointerExit:
            removeId(hovering_, data.pointerId);
            break;
        case PointerEventType::PointerDown:
            // Only the press is gated. Exit and release are handled in any state, so an id taken
            // before the control was turned off does not stay behind.
            if (isInteractable()) addId(pressing_, data.pointerId);
            break;
        case PointerEventType::PointerUp:
            removeId(pressing_, data.pointerId);
            break;
        default:
            break;
    }
    refreshTint();
}

void Selectable::onCreate() {
    if (!targetGraphic) targetGraphic = gameObject().getComponent<Graphic>();
}

void Selectable::onEnable() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->addSelectable(*this);
    refreshTint();
}

void Selectable::onDisable() {
    // An exit or release that arrives elsewhere while the control is off would leave stale ids, so
    // it comes back with empty lists.
    hovering_.clear();
    pressing_.clear();
    if (UiSystem* ui = UiSystem::of(engine())) ui->removeSelectable(*this);
    refreshTint();
}

}  // namespace eng
