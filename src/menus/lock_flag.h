#pragma once
// LockFlag: shows its flag object (a padlock over a level's picture) exactly while its
// button is not interactable, so a card that its screen locks looks locked without the
// screen knowing about the flag. Checked late in every frame; the button's own flag is
// read, not a fading screen's group, so a screen's entrance does not flash the padlocks.
#include "platform/core/component.h"
#include "platform/ui/button.h"

namespace game {

class LockFlag final : public eng::Component {
  public:
    eng::Ref<eng::Button> Button;
    eng::Ref<eng::GameObject> Flag;
    void onStart() override { onLateFrame(); }
    void onLateFrame() override;
};

}  // namespace game
