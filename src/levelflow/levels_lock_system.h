#pragma once
// LevelsLockSystem: locks a fixed set of level buttons against the preference
// "UnlockedLevelNumber" (its scene value when nothing is stored): a button whose level
// number is above it shows its lock overlay and has its button component disabled.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/ui/button.h"

namespace game {

struct LevelSelectButton {
    int LevelNumber = 0;
    eng::Ref<eng::GameObject> LockedScreen;
    eng::Ref<eng::Button> LevelButton;
};
REFLECT_RECORD(LevelSelectButton, LevelNumber, LockedScreen, LevelButton)

class LevelsLockSystem final : public eng::Component {
  public:
    int UnlockedLevelNumber = 1;  ///< the scene value is the default when nothing is stored
    std::vector<LevelSelectButton> LevelsButtons;

    void onCreate() override;
    void onStart() override;
};

}  // namespace game
