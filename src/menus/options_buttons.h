#pragma once
// OptionsButtons: a row of direct quality buttons; each applies one quality level at once,
// without storing it (Lowest 0 … Highest 6).
#include "platform/core/component.h"

namespace game {

class OptionsButtons final : public eng::Component {
  public:
    void Lowest() { apply(0); }
    void VeryLow() { apply(1); }
    void Low() { apply(2); }
    void Medium() { apply(3); }
    void High() { apply(4); }
    void VeryHigh() { apply(5); }
    void Highest() { apply(6); }

  private:
    static void apply(int level);
};

}  // namespace game
