#pragma once
// StuntsManager: recognises the car's stunts and pays their small rewards into counters of
// its own. It sits on the car object and reads six inputs written by the StuntSensor
// beside it (which wheels touch the ground, and the pedals).
//
// - wheelie (rear wheels only on the ground): counted, pays nothing;
// - stoppie (front wheels only): a count starts on every such frame, each pays 4 coins and
//   4 experience when it ends;
// - air time (no wheel on the ground): 1 coin and 1 experience per 0.75 s in the air;
// - back flip / front flip: the car's z Euler angle reaches 300 to 302 degrees above its
//   angle at take-off, tested once per physics step, while exactly one pedal is held (the
//   accelerator for a back flip, the brake for a front flip): 10 coins and 5 experience.
//
// Counts wait 0.75 s of real time, so they run on while the game is paused; the flip
// check runs on physics steps. The counters start at 0 in every scene and are written to
// the preference store after each reward ("TotalBackFlipScore", "TotalAirTimeScore",
// "TotalWheelieScore", "TotalStoppieScore", "Coins", "Experience"); nothing reads them
// back. The wallet and the experience levels are not touched. Main thread only.
#include "platform/core/component.h"
#include "platform/data/reflect.h"

namespace game {

class StuntsManager : public eng::Component {
  public:
    float CarRotation = 0;
    float WheelieScoreFloat = 0;
    float StoppieScoreFloat = 0;
    float OldRotation = 0;  ///< degrees: the z angle at take-off, moved on by each flip
    float NewRotation = 0;  ///< degrees: the z angle at the last physics step, 0 … < 360
    int BackWheel = 0;      ///< input: 1 while the rear wheels touch the ground
    int FrontWheel = 0;     ///< input: 1 while the front wheels touch the ground
    int AirCarRotation = 0;
    int Grounded = 0;  ///< input: set to 1 on the ground; cleared here at take-off
    int BackFlipScore = 0;
    int FrontFlipScore = 0;
    int AirTimeNumber = 0;
    int LastGroundTouch = 0;
    int TotalBackFlipScore = 0;
    int NewBackFlipScore = 0;
    int TotalFrontFlipScore = 0;
    int NewFrontFlipScore = 0;
    int TotalAirTimeScore = 0;
    int NewAirTimeScore = 0;
    int TotalWheelieScore = 0;
    int NewWheelieScore = 0;
    int WheelieScore = 0;
    int TotalStoppieScore = 0;
    int NewStoppieScore = 0;
    int AccelerateTouchButton = 0;  ///< input: 1 while the accelerator is held
    int DecelerateTouchButton = 0;  ///< input: 1 while the brake is held
    int StoppieScore = 0;
    int Coins = 0;
    int Experience = 0;
    bool InAir = false;
    bool AirTimeCheck = false;
    bool WheelieCheck = false;
    bool AirCheck = false;
    bool isGrounded = false;  ///< input: while false a pending take-off capture happens
    bool Accelerate = false;
    bool Decelerate = false;

    /// Seconds of real time each count waits before it ends.
    static constexpr double kCountSeconds = 0.75;

    void Wheelie();
    void Stoppie();
    void AirTime();
    eng::Sequence WheelieCount();
    eng::Sequence StoppieCount();
    eng::Sequence AirCounter();

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

  private:
    float zAngle() const;
};

}  // namespace game
