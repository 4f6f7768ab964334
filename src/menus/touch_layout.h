#pragma once
// TouchLayout: in a driving level, shows only the group of touch controls that belongs to
// the stored touch layout ("TouchLayout", 0 when absent) and hides the others. Read once
// before the first frame: a change on the settings screen shows with the next level load.
// Main thread only.
#include <vector>

#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace game {

/// One layout's group of controls in a level.
struct ButtonsLayout {
    eng::Ref<eng::GameObject> Object;  ///< the group holding the layout's controls
    int Number = 0;                    ///< the layout number of the group
};
REFLECT_RECORD(ButtonsLayout, Object, Number)

class TouchLayout : public eng::Component {
  public:
    std::vector<ButtonsLayout> buttonsLayouts;
    int touchLayout = 0;  ///< the layout in use

    void onStart() override;
};

}  // namespace game
