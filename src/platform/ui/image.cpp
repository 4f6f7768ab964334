#include "platform/ui/image.h"

#include "platform/data/reflect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_draw_list.h"

namespace eng {

REFLECT_DERIVED(Image, Graphic)

void Image::populate(UiDrawList& list, const UiDrawContext& ctx) {
    const auto c = rectTransform().screenCorners();
    list.addQuad(c.data(), {0, 0}, {1, 1}, drawColor(ctx.alpha), UiTextureKind::White);
}

}  // namespace eng
