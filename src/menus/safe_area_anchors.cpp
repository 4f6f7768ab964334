/*
 * Remaps an element's anchors from the whole screen to the safe area. onCreate captures the
 * original anchors once, and fit derives from those each time, so repeated fitting does not
 * accumulate.
 */
#include "menus/safe_area_anchors.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/ui/ui_system.h"

namespace game {

REFLECT_FIELDS(SafeAreaAnchors)

void SafeAreaAnchors::onCreate() {
    eng::RectTransform* rt = gameObject().getComponent<eng::RectTransform>();
    if (!rt || !eng::UiSystem::of(engine())) {
        eng::log::warn("{}: SafeAreaAnchors needs a RectTransform and the UI facility",
                       gameObject().path());
        return;
    }
    ownMin_ = rt->anchorMin;
    ownMax_ = rt->anchorMax;
    captured_ = true;
    fit();
}

void SafeAreaAnchors::onFrame() {
    fit();
}

void SafeAreaAnchors::fit() {
    // Without captured anchors there is nothing valid to map.
    if (!captured_) return;
    eng::UiSystem* ui = eng::UiSystem::of(engine());
    // The cached pointer is renewed when the scene shape version changes, before it is used.
    if (rectShape_ != eng::SceneShape::version()) {
        rect_ = gameObject().getComponent<eng::RectTransform>();
        rectShape_ = eng::SceneShape::version();
    }
    eng::RectTransform* rt = rect_;
    if (!ui || !rt) return;
    const eng::Vec2 screen = ui->screenSize();
    const eng::Rect area = ui->safeArea();
    if (screen.x <= 0 || screen.y <= 0) return;
    // Skips the anchor writes while neither screen nor safe area has changed.
    if (screen == fittedScreen_ && area.min == fittedArea_.min && area.max == fittedArea_.max)
        return;
    fittedScreen_ = screen;
    fittedArea_ = area;
    const eng::Vec2 lo = area.min / screen, span = (area.max - area.min) / screen;
    // On a screen 1000 wide with a safe area from 50 to 950, lo is 0.05 and span 0.9, so anchors
    // 0, 0.5 and 1 become 0.05, 0.5 and 0.95.
    rt->anchorMin = lo + ownMin_ * span;
    rt->anchorMax = lo + ownMax_ * span;
}

}  // namespace game
