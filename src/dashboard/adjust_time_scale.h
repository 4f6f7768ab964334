#pragma once
// AdjustTimeScale: a development tool. Each notch of the mouse wheel changes the time
// scale by 0.1 (up while below 1, down while at least 0.2) and sets the physics step to
// time scale × 0.02 s; a Text on the same object shows "Time Scale : 0.50". When the
// application quits it puts both back to normal. Main thread only.
#include "platform/core/component.h"

namespace eng {
class Text;
}

namespace game {

class AdjustTimeScale final : public eng::Component {
  public:
    void onStart() override;
    void onFrame() override;
    void onApplicationQuit() override;

  private:
    eng::Ref<eng::Text> textMesh;
};

}  // namespace game
