#pragma once
// LevelLoaderButton: a level button of the selection screen. Its caption ("Level 12")
// names the level: index = caption number − 1. LoadLevel (bound to the button) stores the
// index as the menu's choice and loads `sceneNumber`, the level's host scene. A caption
// without a number ("Locked") names no level: nothing is stored or loaded.
#include <optional>

#include "platform/core/component.h"

namespace eng {
class Text;
}

namespace game {

class LoadingManager;

class LevelLoaderButton final : public eng::Component {
  public:
    eng::Ref<LoadingManager> loadingManager;
    eng::Ref<eng::Text> Text;  ///< the caption, "Level " + the level's number
    int sceneNumber = 1;       ///< the scene to load

    /// The caption's level index, or nothing when the caption holds no number.
    std::optional<int> LevelNumber() const;
    void LoadLevel();
};

/// "Level 12" → 11: every "Level " removed, the rest a decimal integer, minus 1.
std::optional<int> levelIndexFromCaption(std::string caption);

}  // namespace game
