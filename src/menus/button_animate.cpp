/*
 * Chains two tweens: the entrance from zero to full scale and, if asked for, a repeating pulse
 * started by the entrance's completion.
 */
#include "menus/button_animate.h"

#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/data/reflect.h"

namespace game {

REFLECT_FIELDS(ButtonAnimate, tweenType, CustomAnimation, CustomScale, CustomScaleTime)
REFLECT_METHODS(ButtonAnimate, Animate)

void ButtonAnimate::Animate() {
    // The tween is given only its target, so the start size has to be set here.
    transform().setLocalScale(eng::Vec3(0));
    const float duration = eng::Random::range(0.3f, 0.45f);
    auto entrance = eng::Tween::scale(gameObject(), eng::Vec3(1), duration)
                        .setEase(eng::Ease::Linear)
                        .setRepeatMode(eng::RepeatMode::Once)
                        .setUnscaledTime();
    // The flag counts as it is now: a later change governs later entrances only.
    if (CustomAnimation) {
        // The button may be gone when the entrance completes; the reference is checked then, where
        // a raw pointer would dangle.
        eng::Ref<ButtonAnimate> self(this);
        entrance.setOnComplete([self] {
            if (ButtonAnimate* b = self.get()) b->pulse();
        });
    }
}

void ButtonAnimate::pulse() {
    eng::Tween::scale(gameObject(), CustomScale, CustomScaleTime)
        .setEase(eng::Ease::Linear)
        .setRepeat(-1)
        .setRepeatMode(tweenType)
        .setUnscaledTime();
}

}  // namespace game
