#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/data/reflect.h"
#include "platform/ui/rect_transform.h"

namespace eng {

REFLECT_FIELDS(Graphic, color, raycastTarget)

Vec4 Graphic::drawColor(float groupAlpha) const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b,
            color.a * tint_.a * groupAlpha};
}

RectTransform& Graphic::rectTransform() const {
    // Asked for on every hit test and layout; the handle saves a search by type.
    if (RectTransform* rt = rect_.get()) return *rt;
    RectTransform* rt = gameObject().getComponent<RectTransform>();
    if (!rt) rt = &gameObject().addComponent<RectTransform>();
    rect_ = rt;
    return *rt;
}

void Graphic::onCreate() {
    rectTransform();
}

}  // namespace eng
