#pragma once
// LoadSceneOnClick: a control that goes back to the main menu (scene 0).
#include "platform/core/component.h"

namespace game {

class LoadingManager;

class LoadSceneOnClick final : public eng::Component {
  public:
    eng::Ref<LoadingManager> loadingManager;  ///< the first in the scene when not set

    void LoadScene();
};

}  // namespace game
