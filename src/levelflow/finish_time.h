#pragma once
// FinishTime: on the finished screen, pays the finish reward the first time the screen is
// shown. d = 100 − the car's health left, m = max(1, (LastLevel + 1) / 10) in whole
// numbers; experience d × m and coins 2 × d × m − 10 × crashes (the wallet ignores an
// amount of 0 or less). The multiplier follows the game's last level, not the level
// played. The optional `RewardText` shows what was paid. Main thread only.
#include "platform/core/component.h"

namespace eng {
class Text;
}

namespace game {

class Health;
class LevellingSystem;
class CurrencyManager;
class GameManager;
class CarSystem;

class FinishTime final : public eng::Component {
  public:
    eng::Ref<Health> health;
    eng::Ref<LevellingSystem> levellingSystem;  ///< looked up before the first frame
    eng::Ref<CurrencyManager> currencyManager;  ///< looked up before the first frame
    eng::Ref<GameManager> gameManager;
    eng::Ref<CarSystem> carSystem;
    eng::Ref<eng::Text> RewardText;  ///< optional: "+120 XP   +220 COINS"

    void onStart() override;
};

/// The finish reward: experience and coins for the health lost, the crashes and the last
/// level of the game.
struct FinishReward {
    float experience;
    float coins;
};
FinishReward finishReward(float healthLeft, int crashes, int lastLevel);

}  // namespace game
