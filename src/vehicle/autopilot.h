#pragma once
// Autopilot: a driver that follows the course of the scene's TrackBuilder with the car's
// own controls. Every frame it reads where the car is, picks a point on the line ahead and
// the speed the plan wants there, and sets the named axes "Vertical" (throttle / brake)
// and "Horizontal" (steering) and the button "Handbrake" through ScriptedInput, as a game
// pad would: the car cannot tell it from a player. It never moves the car itself.
//
// Steering: pure pursuit of a point `lookAhead` metres ahead (more at speed), turned into
// the steer input the car needs at its current steering range. Speed: the plan's targets
// (corners, the run-up of jumps and loops); no braking while the wheels are in the air.
// After the finish it stops the car with the brake and the handbrake.
//
// Place it on any object of a scene with a TrackBuilder and a CarSystem (tests, `--dev`).
// Main thread only.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Rigidbody;
class ScriptedInput;
}  // namespace eng
namespace content {
class TrackBuilder;
}

namespace game {

class CarSystem;

class Autopilot : public eng::Component {
  public:
    float lookAhead = 5;     ///< metres of look-ahead at a standstill
    float lookAheadTime = 0.45f;  ///< plus this many seconds of the car's speed
    float speedFactor = 1;   ///< scales every planned target speed
    float yawDamping = 10;   ///< degrees of steer per rad/s of yaw rate off the arc's

    Autopilot();
    ~Autopilot() override;
    void onStart() override;
    void onFrame() override;

    /// Metres along the line of the point nearest the car.
    float progress() const;
    /// True once the car is past the finish line.
    bool pastFinish() const;
    /// The speed it aimed at in its last frame, m/s.
    float wantedSpeed() const { return want_; }

  private:
    void steerAndDrive();
    std::unique_ptr<eng::ScriptedInput> input_;
    eng::Ref<content::TrackBuilder> track_;
    eng::Ref<CarSystem> car_;
    eng::Ref<eng::Rigidbody> body_;
    size_t index_ = 0;
    float wheelbase_ = 2.5f;
    float lastVertical_ = 0, lastHorizontal_ = 0;
    bool handbrake_ = false;
    float want_ = 0;
};

}  // namespace game
