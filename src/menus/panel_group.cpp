/*
 * Shows the panel at PanelIndex and hides the others in one pass; unset entries are skipped but
 * still occupy their index.
 */
#include "menus/panel_group.h"

#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(PanelGroup, Panels, PanelIndex)
REFLECT_METHODS(PanelGroup, SetPageIndex)

void PanelGroup::SetPageIndex(int index) {
    PanelIndex = index;
    showCurrentPanel();
}

void PanelGroup::showCurrentPanel() {
    for (size_t i = 0; i < Panels.size(); ++i)
        if (eng::GameObject* p = Panels[i].get()) p->setActive(int(i) == PanelIndex);
}

}  // namespace game
