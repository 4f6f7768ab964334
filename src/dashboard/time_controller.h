#pragma once
// TimeController: the level's time state, acted on every frame. 0 holds the time scale at
// 0 (no physics steps), 1 ramps into slow motion, 2 ramps back to normal speed (and so
// pulls any other time scale back towards 1), 3 ramps up to double speed within about a
// tenth of a second. Other components set `TimeState`: the failed screen 1, pausing 0,
// resuming 2. States 1 and 2 need `timeManager`; without it they change nothing.
// Main thread only.
#include "platform/core/component.h"

namespace game {

class TimeManager;

class TimeController final : public eng::Component {
  public:
    /// displayed for debugging purposes. 0 for pause , 1 for Slow Motion, 2 for Normal
    /// Time, 3 for Fast Forward
    int TimeState = 2;
    float ChangeTime = 0.05f;  ///< fast forward rises by 1 / ChangeTime per real second
    eng::Ref<TimeManager> timeManager;

    void onStart() override;
    void onFrame() override;
};

}  // namespace game
