#pragma once
// LevelButton: a fixed button of the mode-scene flow. It stores its level number under the
// preference "LevelNumber" and loads its mode's scene (ModeNumber, a scene number of the
// loading manager). Without a loading manager set it takes the first one in the scene
// before its first frame.
#include "platform/core/component.h"
#include "levelflow/loading_manager.h"
#include "platform/core/game_object.h"

namespace game {

class LevelButton final : public eng::Component {
  public:
    int LevelNumber = 0;
    int ModeNumber = 0;

    void LoadLevel();
    void onStart() override;

  private:
    eng::Ref<LoadingManager> loadingManager;
};

}  // namespace game
