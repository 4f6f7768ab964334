#pragma once
// Tweens: a value of an object (local scale, position, opacity, or any float through a
// setter) driven from its value when the tween starts to a target over a duration.
//
//   Tween::scale(button, {1, 1, 1}, 0.35f).setEase(Ease::Linear).setOnComplete(pulse);
//   Tween::scale(button, {1.1f, 1.1f, 1.1f},
//   0.5f).setRepeat(-1).setRepeatMode(RepeatMode::PingPong);
//
// - The start value is read when the delay ends (setFrom fixes it instead).
// - Repeat: `repeatCount` is the number of cycles played, −1 for ever (default 1). A
//   cycle lasts the duration; in PingPong every second cycle runs backwards, so one swing
//   there and back is two cycles. RepeatMode::Once plays one cycle whatever the count.
// - The completion action runs once, after the last cycle has set the final value; never
//   for a tween that repeats for ever or is cancelled.
// - Tweens belong to their object: they end, without completion, when it is destroyed.
//   Several tweens may drive one object; each frame they apply in the order they started.
// - Time is game time (scaled) unless setUnscaledTime. Tweens advance in phase 6.
// Main thread only.
#include <cstdint>
#include <functional>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/data/reflect.h"

namespace eng {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack
};
REFLECT_ENUM(Ease, Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine,
             OutSine, InOutSine, OutBack)

enum class RepeatMode { Once, Restart, PingPong };
REFLECT_ENUM(RepeatMode, Once, Restart, PingPong)

/// The eased fraction for a linear fraction t in [0, 1] (0 → 0, 1 → 1).
float evaluateEase(Ease ease, float t);

class TweenSystem;

/// A started tween; calls chain. A handle to a finished tween (or of another engine)
/// does nothing.
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle& setDelay(float seconds);
    TweenHandle& setEase(Ease ease);
    TweenHandle& setRepeat(int count);
    TweenHandle& setRepeatMode(RepeatMode mode);
    TweenHandle& setOnComplete(std::function<void()> action);
    TweenHandle& setUnscaledTime(bool unscaled = true);
    /// Fixes the start value (x only for one-value tweens).
    TweenHandle& setFrom(Vec3 from);
    bool running() const;
    void cancel();
    uint64_t id() const { return id_; }

  private:
    friend class TweenSystem;
    explicit TweenHandle(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;  // resolved in the current engine's tween system
};

/// Starting tweens on the current engine's tween system.
class Tween {
  public:
    /// Local scale.
    static TweenHandle scale(GameObject& object, Vec3 to, float seconds);
    /// Local position; for a user-interface element its anchored position (x, y).
    static TweenHandle move(GameObject& object, Vec3 to, float seconds);
    /// Opacity: a CanvasGroup's alpha on the object, else its Graphic's colour alpha.
    static TweenHandle fade(GameObject& object, float alpha, float seconds);
    /// Any float: `set` gets the value each frame; the tween belongs to `owner`.
    static TweenHandle value(GameObject& owner, float from, float to, float seconds,
                             std::function<void(float)> set);
    static void cancelAll(GameObject& object);
    /// Running tweens of the object.
    static int count(const GameObject& object);
};

}  // namespace eng
