#pragma once
// LockLevel: seeds the preference lock flags "level<w>:<l>" with 0 for worlds 1..worlds and
// levels 2..levels where no flag is stored yet (nothing reads them). The two counts are
// shared by every instance in the process.
#include "platform/core/component.h"

namespace game {

class LockLevel final : public eng::Component {
  public:
    static inline int worlds = 1;
    static inline int levels = 3;

    void LockLevels();
    void onStart() override { LockLevels(); }

  private:
    int worldIndex = 0;
    int levelIndex = 0;
};

}  // namespace game
