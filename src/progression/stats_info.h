#pragma once
// StatsInfo: the two labels of one statistics row (title and number).
#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace game {

class StatsInfo final : public eng::Component {
  public:
    eng::Ref<eng::Text> Title;
    eng::Ref<eng::Text> Text;
};

}  // namespace game
