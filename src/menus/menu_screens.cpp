/*
 * Switches menu screens by toggling their objects' active flags. Those flags are the only record
 * of what is shown: current reads them back, so no separate index can fall out of step.
 */
#include "menus/menu_screens.h"

#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(MenuScreens, Screens)
REFLECT_METHODS(MenuScreens, Show, Back, Open, Close)

void MenuScreens::Show(eng::GameObject* screen) {
    if (!screen) {
        eng::log::warn("MenuScreens: no screen to show");
        return;
    }
    // Hide first, so the shown screen's entrance starts after the others have gone.
    for (auto& s : Screens)
        if (s && s.get() != screen && s->activeSelf()) s->setActive(false);
    // A screen that is already active is left alone.
    if (!screen->activeSelf()) screen->setActive(true);
}

// Does nothing when the list is empty or its first entry is unset.
void MenuScreens::Back() {
    if (!Screens.empty() && Screens.front()) Show(Screens.front().get());
}

void MenuScreens::Open(eng::GameObject* panel) {
    if (panel) panel->setActive(true);
}

void MenuScreens::Close(eng::GameObject* panel) {
    if (panel) panel->setActive(false);
}

eng::GameObject* MenuScreens::current() const {
    for (auto& s : Screens)
        if (s && s->activeSelf()) return s.get();
    return nullptr;
}

}  // namespace game
