#pragma once
// TouchLayoutChanger: the settings screen's choice of touch layout and steering
// sensitivity, kept in the save files "TouchLayout", "TouchLayoutChanged" and "Senstivity".
// The selected layout's button is tinted SelectionColor, the others white.
// "TouchLayoutChanged" is written on every choice made while the screen was opened with
// the flag unset (the field keeps its loaded value).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"
#include "platform/ui/slider.h"

namespace game {

struct SettingsTouchButtons {
    int Number = 0;                    ///< the layout this button selects
    eng::Ref<eng::GameObject> Button;  ///< carries the Image that shows the selection
};
REFLECT_RECORD(SettingsTouchButtons, Number, Button)

class TouchLayoutChanger final : public eng::Component {
  public:
    int touchLayout = 0;
    bool touchLayoutChanged = false;
    std::vector<SettingsTouchButtons> settingsTouchButtons;
    eng::Color SelectionColor{1, 0.6f, 0.1f, 1};
    eng::Ref<eng::Slider> SenstivitySlider;
    float Senstivity = 0.75f;

    void ChangeTouchLayout(int Number);
    void SetSenstivity(float senstivity);

    void onCreate() override;
    void onStart() override;

  private:
    void markSelection(int number);
};

}  // namespace game
