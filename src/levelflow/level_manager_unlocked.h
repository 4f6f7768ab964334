#pragma once
// LevelManagerUnlocked: a fixed level button of the scene-per-level flow. Before its first
// frame it is locked (button not interactable, lock picture shown) while the released
// build index shared by ButtonSettings is below Level, and open otherwise. LevelSelect
// shows the loading picture and loads the named scene at once.
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"

namespace game {

class LevelManagerUnlocked final : public eng::Component {
  public:
    int Level = 1;  ///< build index of the level scene this button opens
    eng::Ref<eng::Image> Image;  ///< the lock picture
    eng::Ref<eng::GameObject> loadingImage;

    void Levelunlocked();
    void Levellocked();
    void LevelSelect(std::string _level);
    void onStart() override;

  private:
    std::string LevelString;
};

}  // namespace game
