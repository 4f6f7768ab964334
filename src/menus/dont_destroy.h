#pragma once
// DontDestroy: at creation, keeps its object (with the whole tree it is part of) across
// scene loads.
#include "platform/core/component.h"

namespace game {

class DontDestroy final : public eng::Component {
  public:
    void onCreate() override;
};

}  // namespace game
