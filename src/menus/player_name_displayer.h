#pragma once
// PlayerNameDisplayer: a name label; after every frame it shows the stored name, or
// "Player" while none has been applied.
#include <string>

#include "platform/core/component.h"

namespace game {

class PlayerNameDisplayer final : public eng::Component {
  public:
    int NameChanged = 0;
    std::string PlayerNameString = "Player";
    void onLateFrame() override;
};

}  // namespace game
