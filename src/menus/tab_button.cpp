/*
 * Passes pointer events on one tab to its group, which owns the selection and the tints. The group
 * calls back into Select and Deselect, which only fire the scene events, so calling them directly
 * does not change the group's selection.
 */
#include "menus/tab_button.h"

#include "menus/tab_group.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(TabButton, tabGroup, Background, onTabSelected, onTabDeselected)
REFLECT_METHODS(TabButton, Select, Deselect)

void TabButton::onStart() {
    // Set before subscribing, because Subscribe may select or tint this tab at once.
    Background = gameObject().getComponent<eng::Image>();
    if (TabGroup* g = tabGroup.get())
        g->Subscribe(this);
    else
        eng::log::warn("{}: TabButton has no tabGroup", gameObject().path());
}

// The group can tint a tab before that tab's own onStart has run, hence the lookup when Background
// is still unset.
eng::Image* TabButton::background() const {
    if (eng::Image* b = Background.get()) return b;
    return gameObject().getComponent<eng::Image>();
}

void TabButton::Select() {
    onTabSelected.invoke();
}
void TabButton::Deselect() {
    onTabDeselected.invoke();
}

// Must list the same types that onPointerEvent handles in its switch.
bool TabButton::handlesPointerEvent(eng::PointerEventType type) const {
    return type == eng::PointerEventType::PointerClick ||
           type == eng::PointerEventType::PointerEnter ||
           type == eng::PointerEventType::PointerExit;
}

void TabButton::onPointerEvent(eng::PointerEventType type, eng::PointerEventData&) {
    TabGroup* g = tabGroup.get();
    if (!g) return;
    switch (type) {
        case eng::PointerEventType::PointerClick:
            g->OnTabSelected(this);
            break;
        case eng::PointerEventType::PointerEnter:
            g->OnTabEnter(this);
            break;
        case eng::PointerEventType::PointerExit:
            // Resetting returns this tab to idle unless it is the selected one, which the group
            // skips.
            g->ResetTabs();
            break;
        default:
            break;
    }
}

}  // namespace game
