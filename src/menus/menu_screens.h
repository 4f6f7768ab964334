#pragma once
// MenuScreens: which screen of the menu is shown. Show(screen) shows one entry of Screens
// and hides the others; Back() returns to the first entry (the main screen). Open and Close
// show and hide one panel over the screens (the quit panel). Bound to the menu's buttons.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class MenuScreens final : public eng::Component {
  public:
    std::vector<eng::Ref<eng::GameObject>> Screens;

    void Show(eng::GameObject* screen);
    void Back();
    void Open(eng::GameObject* panel);
    void Close(eng::GameObject* panel);
    /// The shown entry of Screens, or null.
    eng::GameObject* current() const;
};

}  // namespace game
