#include "menus/tab_group.h"

#include "menus/panel_group.h"
#include "menus/tab_button.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(TabGroup, TabButtons, TabIdle, TabHover, TabActive, panelGroup, SelectedTab, Screens)

namespace {
void tint(TabButton* b, const eng::Color& c) {
    if (eng::Image* img = b ? b->background() : nullptr) img->color = c;
}
}  // namespace

void TabGroup::Subscribe(TabButton* button) {
    if (!button) return;
    TabButtons.emplace_back(button);
    if (selectFirstOnSubscribe_) {
        selectFirstOnSubscribe_ = false;
        OnTabSelected(button);
    } else if (!SelectedTab || button != SelectedTab.get()) {
        // A tab that joins after the first selection starts idle, not in the image's
        // own colour until a pointer passes over it.
        tint(button, TabIdle);
    }
}

void TabGroup::ResetTabs() {
    for (auto& ref : TabButtons) {
        TabButton* b = ref.get();
        if (!b || (SelectedTab && b == SelectedTab.get())) continue;
        tint(b, TabIdle);
    }
}

void TabGroup::OnTabEnter(TabButton* button) {
    ResetTabs();
    if (!SelectedTab || button != SelectedTab.get()) tint(button, TabHover);
}

void TabGroup::OnTabExit(TabButton*) {
    ResetTabs();
}

void TabGroup::OnTabSelected(TabButton* button) {
    if (!button) return;
    const int index = button->transform().siblingIndex();
    if (PanelGroup* p = panelGroup.get()) p->SetPageIndex(index);
    if (TabButton* old = SelectedTab.get()) old->Deselect();
    SelectedTab = button;
    button->Select();
    ResetTabs();
    tint(button, TabActive);
    for (size_t i = 0; i < Screens.size(); ++i)
        if (eng::GameObject* s = Screens[i].get()) s->setActive(int(i) == index);
}

void TabGroup::onStart() {
    for (auto& ref : TabButtons)
        if (TabButton* b = ref.get()) {
            OnTabSelected(b);
            return;
        }
    // The tabs subscribe in their own first-frame step, which may come after this one.
    selectFirstOnSubscribe_ = true;
}

}  // namespace game
