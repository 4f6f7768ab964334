#pragma once
// ButtonManager: the parts of one level-selection button, for the selection screen to
// read and set. No behaviour of its own.
#include "platform/core/component.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

class ButtonManager final : public eng::Component {
  public:
    eng::Ref<eng::Image> image;
    eng::Ref<eng::Text> text;
    eng::Ref<eng::Button> button;
};

}  // namespace game
