#pragma once
// PanelGroup: pages of which exactly one is visible, the one at PanelIndex (none when
// the index is out of range). Applied at creation and by SetPageIndex.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class PanelGroup final : public eng::Component {
  public:
    std::vector<eng::Ref<eng::GameObject>> Panels;
    int PanelIndex = 0;

    void SetPageIndex(int index);
    void onCreate() override { showCurrentPanel(); }

  private:
    void showCurrentPanel();
};

}  // namespace game
