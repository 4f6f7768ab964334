#include "platform/ui/image.h"

#include "platform/data/reflect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_draw_list.h"

namespace eng {

REFLECT_DERIVED(Image, Graphic, sprite, preserveAspect)

void Image::populate(UiDrawList& list, const UiDrawContext& ctx) {
    RectTransform& rt = rectTransform();
    if (!sprite) {
        const auto c = rt.screenCorners();
        list.addQuad(c.data(), {0, 0}, {1, 1}, drawColor(ctx.alpha), UiTextureKind::White);
        return;
    }
    Rect r = rt.rect();
    if (preserveAspect && sprite->width() > 0 && sprite->height() > 0 && r.width() > 0 &&
        r.height() > 0) {
        // Fit the picture inside the rectangle, centred, at its own proportions.
        const float pic = float(sprite->width()) / float(sprite->height());
        const Vec2 c = r.center();
        Vec2 half = r.size() * 0.5f;
        if (r.width() / r.height() > pic)
            half.x = half.y * pic;
        else
            half.y = half.x / pic;
        r = {c - half, c + half};
    }
    const Mat4& m = transform().localToWorld();
    auto at = [&](float x, float y) {
        const Vec4 w = m * Vec4(x, y, 0, 1);
        return Vec2(w.x, w.y);
    };
    const Vec2 corners[4] = {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y),
                             at(r.max.x, r.min.y)};
    list.addQuad(corners, {0, 0}, {1, 1}, drawColor(ctx.alpha), UiTextureKind::Texture,
                 sprite.get());
}

}  // namespace eng
