#pragma once
// Helpers of the level flow beyond the engine's own: screens such as the loading picture
// and the end screens start inactive, and Engine::find sees active objects only; and the
// loads started behind a loading picture must take the picture away again when they fail.
#include <memory>
#include <string_view>

#include "platform/core/engine.h"

namespace eng {
class SceneLoad;
}

namespace game {

/// The first object of the running scene named `name`, active or not (roots in creation
/// order, each subtree depth-first); null when there is none or it is being destroyed.
eng::GameObject* findObjectAnyState(const eng::Engine& engine, std::string_view name);

/// Shows `picture` (when set) and watches `load` from `owner`: if the load fails, the
/// picture is hidden again so the player sees the scene that runs on.
void showWhileLoading(eng::Component& owner, eng::Ref<eng::GameObject> picture,
                      std::shared_ptr<eng::SceneLoad> load);

}  // namespace game
