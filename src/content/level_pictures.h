#pragma once
// LevelPictures: renders the picture of every level for the level-selection screen. In the
// scene "LevelPictures" (run with `--level-pictures DIR`, in a window) it creates the levels
// one after another, frames each whole course from above and behind its start, and writes
// "Level <n + 1>.jpg" (or .png) into DIR; then it quits. `make level-pictures` remakes the pictures
// under assets/Resources/LevelsImages. Main thread only.
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Camera;
}

namespace content {

class LevelPictures : public eng::Component {
  public:
    int first = 0;             ///< index of the first level
    int count = 48;            ///< levels to render
    std::string folder;        ///< where the pictures go (`--level-pictures` when empty)
    std::string extension = "jpg";  ///< "jpg" (small, shipped) or "png"
    eng::Ref<eng::Camera> camera;

    void onStart() override;
    void onFrame() override;

    /// The folder of `--level-pictures`, or empty.
    static std::string& requestedFolder();

  private:
    void frameLevel();
    int index_ = 0;
    int frame_ = 0;
    eng::Ref<eng::GameObject> level_;
    bool ok_ = true;
};

}  // namespace content
