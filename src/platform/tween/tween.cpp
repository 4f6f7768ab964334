/*
 * Computes easing curves and offers the calls that start tweens on the current engine's
 * TweenSystem. Each starter packs a property, target and duration into a Spec and passes it to
 * start(), whose handle takes the chained settings; one-number targets travel in the x of a Vec3.
 * Without a tween system the starters log a warning and return an empty handle, while cancelAll
 * does nothing and count gives 0.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <numbers>

#include "platform/core/log.h"
#include "platform/tween/tween_system.h"

namespace eng {

float evaluateEase(Ease ease, float t) {
    t = clamp01(t);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The halves meet in the middle: at t = 0.5 both formulas give 0.5.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::InSine:
            return 1 - std::cos(t * pi / 2);
        case Ease::OutSine:
            return std::sin(t * pi / 2);
        case Ease::InOutSine:
            return -(std::cos(pi * t) - 1) / 2;
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            // Goes past the target and comes back: at t = 0.5, u is −0.5 and the result is about
            // 1.09.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    // Reached only by a value outside the enumerators, which then eases linearly.
    return t;
}

namespace {
TweenSystem* systemOrWarn() {
    TweenSystem* s = TweenSystem::current();
    if (!s) log::warn("tween: no tween facility in this engine");
    return s;
}
}  // namespace

TweenHandle Tween::scale(GameObject& o, Vec3 to, float seconds) {
    TweenSystem* s = systemOrWarn();
    return s ? s->start(o, {TweenSystem::Property::Scale, to, seconds, {}}) : TweenHandle();
}
TweenHandle Tween::move(GameObject& o, Vec3 to, float seconds) {
    TweenSystem* s = systemOrWarn();
    return s ? s->start(o, {TweenSystem::Property::Position, to, seconds, {}}) : TweenHandle();
}
TweenHandle Tween::fade(GameObject& o, float alpha, float seconds) {
    TweenSystem* s = systemOrWarn();
    return s ? s->start(o, {TweenSystem::Property::Alpha, Vec3(alpha, 0, 0), seconds, {}})
             : TweenHandle();
}
TweenHandle Tween::value(GameObject& owner, float from, float to, float seconds,
                         std::function<void(float)> set) {
    TweenSystem* s = systemOrWarn();
    if (!s) return {};
    // The start must be fixed here, because reading a Value property gives 0.
    return s->start(owner, {TweenSystem::Property::Value, Vec3(to, 0, 0), seconds, std::move(set)})
        .setFrom(Vec3(from, 0, 0));
}
void Tween::cancelAll(GameObject& o) {
    if (TweenSystem* s = TweenSystem::current()) s->cancelAll(o);
}
int Tween::count(const GameObject& o) {
    TweenSystem* s = TweenSystem::current();
    return s ? s->count(o) : 0;
}

}  // namespace eng
