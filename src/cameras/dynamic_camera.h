#pragma once
// DynamicCamera: a trigger volume that swaps the main camera for a fixed scene camera
// while a collider tagged "Player" is inside it, and back when one leaves.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class DynamicCamera final : public eng::Component {
  public:
    eng::Ref<eng::GameObject> MainCamera;
    eng::Ref<eng::GameObject> SelfCamera;

    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
};

}  // namespace game
