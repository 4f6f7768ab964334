#pragma once
// A sample component that logs each lifecycle callback with its object's name, for the
// LifecycleSample scene and for reading the engine's order from the command line.
#include "platform/core/component.h"

namespace app {

class LifecycleLogger : public eng::Component {
  public:
    /// Log onFrame / onPhysicsStep only on these frame numbers (0 = never).
    int logFrameEvery = 60;
    /// Seconds of game time between the lines of the sample's timed sequence.
    float sequenceInterval = 0.5f;

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;
    void onPhysicsStep() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    eng::Sequence tick();
    int steps_ = 0;
};

}  // namespace app
