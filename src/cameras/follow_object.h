#pragma once
// FollowObject: every frame moves its object to Target's world position (rotation kept).
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class FollowObject final : public eng::Component {
  public:
    eng::Ref<eng::GameObject> Target;
    void onFrame() override;
};

}  // namespace game
