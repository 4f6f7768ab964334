#pragma once
// LoadingManager: the scene loader every screen uses. It holds the scene-name list
// (`Level`: scene number i is the scene `Level`[i]; 0 the main menu, 1 and 2 the two
// level host scenes) and loads a scene asynchronously behind the loading screen, which
// shows a random picture of `Images` and a random tip of `Tips`. The optional progress
// bar follows the engine's load. The running scene keeps running until the new one
// replaces it (and with it this component).
//
// Errors: a scene number outside the list, or a name that is not a scene, is one error
// line and nothing is loaded. A load that fails leaves the current scene running and
// hides the loading screen again. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/render/texture.h"

namespace eng {
class Text;
class Image;
class RectTransform;
class SceneLoad;
}  // namespace eng

namespace game {

class LoadingManager final : public eng::Component {
  public:
    eng::Ref<eng::GameObject> LoadingScreen;  ///< shown while a scene loads
    eng::Ref<eng::Text> LoadingText;          ///< shows a random tip
    eng::Ref<eng::Image> Background;          ///< shows a random loading picture
    std::vector<std::string> Level;           ///< the scene-name list
    std::vector<std::string> Tips;
    std::vector<std::shared_ptr<eng::Texture>> Images;
    /// Optional: its anchorMax.x follows the load's progress from 0 to 1.
    eng::Ref<eng::RectTransform> ProgressFill;

    /// Loads the scene with scene number `Modenumber` behind the loading screen.
    void ChangeScene(int Modenumber);
    /// The loading sequence for a scene name.
    void LoadScene(std::string SceneName);
    /// Reloads the active scene behind the loading screen.
    void RestartScene();

    /// The load in progress (null before the first request).
    const std::shared_ptr<eng::SceneLoad>& currentLoad() const { return load_; }

  private:
    eng::Sequence loading(std::shared_ptr<eng::SceneLoad> load);
    void setProgress(float p);
    std::shared_ptr<eng::SceneLoad> load_;
};

}  // namespace game
