/*
 * Runs a sequence, one step per frame, that lowers the alpha of the Graphic on the same object to
 * 0 and then deactivates that object.
 */
#include "levelflow/fade_overlay.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/data/reflect.h"
#include "platform/ui/graphic.h"

namespace game {

REFLECT_FIELDS(FadeOverlay, seconds)

void FadeOverlay::onEnable() {
    startSequence(fade());
}

eng::Sequence FadeOverlay::fade() {
    eng::Graphic* g = gameObject().getComponent<eng::Graphic>();
    const float start = g ? g->color.a : 1;
    const double began = engine().time().unscaledTime;
    while (true) {
        // A duration of 0 or less gives t = 1, so the fade ends in its first pass without a
        // division by zero.
        const double t = seconds > 0 ? (engine().time().unscaledTime - began) / seconds : 1;
        if (g) g->color.a = start * float(std::max(0.0, 1 - t));
        if (t >= 1) break;
        co_await eng::nextFrame();
    }
    gameObject().setActive(false);
}

}  // namespace game
