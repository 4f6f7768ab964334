/*
 * Recolours the bar's fill every frame by comparing the slider's normalized value with
 * LowFraction, where a value equal to the limit already counts as low.
 */
#include "dashboard/health_bar_tint.h"

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace game {

REFLECT_FIELDS(HealthBarTint, Fill, Healthy, Low, LowFraction)

void HealthBarTint::onFrame() {
    eng::Image* fill = Fill.get();
    // The raw slider pointer is kept only while the scene shape's version stays the same; a change
    // may have removed the slider, so it is looked up again before use.
    if (barShape_ != eng::SceneShape::version()) {
        bar_ = gameObject().getComponent<eng::Slider>();
        barShape_ = eng::SceneShape::version();
    }
    const eng::Slider* bar = bar_;
    if (!fill || !bar) return;
    fill->color = bar->normalizedValue() <= LowFraction ? Low : Healthy;
}

}  // namespace game
