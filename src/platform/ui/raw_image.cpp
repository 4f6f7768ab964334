#include "platform/ui/raw_image.h"

#include "platform/data/reflect.h"
#include "platform/ui/ui_draw_list.h"

namespace eng {

REFLECT_DERIVED(RawImage, Graphic)

void RawImage::populate(UiDrawList& list, const UiDrawContext& ctx) {
    const auto c = rectTransform().screenCorners();
    list.addQuad(c.data(), uvRect.min, uvRect.max, drawColor(ctx.alpha), UiTextureKind::White);
}

}  // namespace eng
