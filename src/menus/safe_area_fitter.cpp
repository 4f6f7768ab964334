/*
 * Writes the safe area into the object's anchors once, replacing whatever anchors it had; its
 * offsets are not touched.
 */
#include "menus/safe_area_fitter.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace game {

REFLECT_FIELDS(SafeAreaFitter)

void SafeAreaFitter::onCreate() {
    eng::UiSystem* ui = eng::UiSystem::of(engine());
    eng::RectTransform* rt = gameObject().getComponent<eng::RectTransform>();
    if (!ui || !rt) {
        eng::log::warn("{}: SafeAreaFitter needs a RectTransform and the UI facility",
                       gameObject().path());
        return;
    }
    const eng::Rect area = ui->safeArea();
    const eng::Vec2 screen = ui->screenSize();
    // Anchors are fractions of the parent: on a screen 2000 wide, a safe area from 100 to 1900
    // gives 0.05 and 0.95.
    rt->anchorMin = {area.min.x / screen.x, area.min.y / screen.y};
    rt->anchorMax = {area.max.x / screen.x, area.max.y / screen.y};
}

}  // namespace game
