#pragma once
// TabGroup: a strip of tabs with optional pages. Tabs are tinted TabIdle, TabHover (the
// hovered one, unless it is the selected one) or TabActive (the selected one). Selecting a
// tab picks the page of the PanelGroup and the entry of Screens by the tab's position
// among its siblings, not by its place in TabButtons. The first tab of TabButtons is
// selected before the first frame; when the tabs only subscribe after the group's first
// frame has been prepared, the first tab to subscribe is selected as it does.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace game {

class TabButton;
class PanelGroup;

class TabGroup final : public eng::Component {
  public:
    std::vector<eng::Ref<TabButton>> TabButtons;
    eng::Color TabIdle{1, 1, 1, 1};
    eng::Color TabHover{0.9f, 0.9f, 0.9f, 1};
    eng::Color TabActive{0.75f, 0.75f, 0.75f, 1};
    eng::Ref<PanelGroup> panelGroup;
    eng::Ref<TabButton> SelectedTab;
    std::vector<eng::Ref<eng::GameObject>> Screens;

    void Subscribe(TabButton* button);
    void OnTabEnter(TabButton* button);
    void OnTabExit(TabButton* button);
    void OnTabSelected(TabButton* button);
    void ResetTabs();

    void onStart() override;

  private:
    bool selectFirstOnSubscribe_ = false;
};

}  // namespace game
