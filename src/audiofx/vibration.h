#pragma once
// Vibration: short rumbles of the game pads for what the player should feel — a hard
// crash, a landing after air time, an achievement. The player's "GamePadVibration" setting
// allows them at 0 (the default) and turns them off at any other value. Headless runs
// record the request (eng::Input::lastRumble). Main thread only.
namespace game {

class Vibration {
  public:
    /// Strengths 0 … 1 of the pad's low- and high-frequency motors.
    struct Strength {
        float low, high;
    };
    static constexpr Strength kHardCrash{1.0f, 0.8f};
    static constexpr Strength kLanding{0.5f, 0.2f};
    static constexpr Strength kAchievement{0.3f, 0.6f};

    static bool allowed();
    /// Rumbles every connected pad for `seconds` of real time, when allowed.
    static void rumble(Strength s, float seconds);
    /// The same whatever the setting (for callers that read it themselves).
    static void rumbleNow(Strength s, float seconds);
};

}  // namespace game
