#pragma once
// PauseButton: the driving screen's pause control. A press pauses the run through the
// level's own pause: the "Canvas" object's PauseAndResume (the same pause as "Escape", so
// the pause menu's controls and the keys resume it), or in the challenge scene the round's
// pause. A scene with neither (the test track) has nothing to pause: the button hides
// itself before the first frame. Main thread only.
#include "platform/core/component.h"

namespace game {

class PauseButton final : public eng::Component {
  public:
    void onStart() override;
    /// Bound to the button's click.
    void Press();

  private:
    bool canPause() const;
};

}  // namespace game
