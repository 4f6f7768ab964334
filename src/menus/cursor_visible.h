#pragma once
// CursorVisible: the cursor and the shortcuts of the level-failed screen. In the main
// menu it shows the cursor before the first frame. In a level, every frame while the
// failed screen is active, it shows the cursor and takes two shortcuts: the "Handbrake"
// button pressed this frame goes to "MainMenu", the raw "Vertical" axis below 0 reloads
// the current scene (both load asynchronously behind the loading picture). The screens
// are found by name at creation (active objects only); without the failed screen it does
// nothing, without the loading picture it loads without showing one.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class CursorVisible final : public eng::Component {
  public:
    bool MainMenu = false;
    eng::Ref<eng::GameObject> FailedScreen;
    eng::Ref<eng::GameObject> loadingImage;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
