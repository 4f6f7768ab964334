#pragma once
// VirtualButton: an on-screen control that holds a named input button ("Light", "Horn",
// "Engine", …) as a key would: Press() when a finger goes down on it, Release() when it
// lifts (bound to the element's pointer events in the scene). The button reads as held,
// went down and went up from the next frame, exactly like its keyboard and pad bindings.
// Main thread only.
#include <string>

#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace game {

class VirtualButton : public eng::Component {
  public:
    std::string ButtonName;  ///< a named button of the input bindings

    void Press();
    void Release();

    void onDisable() override;

  private:
    bool held_ = false;
};

}  // namespace game
