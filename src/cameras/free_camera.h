#pragma once
// FreeCamera: a developer's free-flying camera, to look over a level while building it.
// Only in developer mode (`--dev`): F2 takes off from where the scene's camera is and lands
// again. While flying: W / S forward and back, A / D sideways, E / Q up and down, Shift
// four times as fast, the right mouse button held to look around; the car gets no input.
// It moves in real time, so it also flies while the game is paused. Put it on the object
// with the scene's camera (the main camera's brain is switched off while flying).
// Main thread only.
#include "platform/core/component.h"

namespace game {

class FreeCamera : public eng::Component {
  public:
    float speed = 20;        ///< metres per second of real time
    float lookSpeed = 0.25f;  ///< degrees per pixel of mouse movement

    void onFrame() override;
    bool flying() const { return flying_; }

  private:
    void toggle();
    bool flying_ = false;
    float yaw_ = 0, pitch_ = 0;
};

}  // namespace game
