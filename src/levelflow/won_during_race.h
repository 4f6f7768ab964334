#pragma once
// WonDuringRace: mirrors the player's experience level (of the scene's LevellingSystem)
// late in every frame, for labels and animations that read it.
#include "platform/core/component.h"

namespace game {

class WonDuringRace final : public eng::Component {
  public:
    float Coins = 0;
    float Diamonds = 0;
    float XP = 0;
    float Level = 0;

    void onLateFrame() override;
};

}  // namespace game
