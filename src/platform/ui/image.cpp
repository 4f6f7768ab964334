/*
 * Turns an image element into tinted quads for the draw list. With no sprite it emits one plain
 * quad, with no border one quad for the whole sprite, and otherwise up to nine. The rectangle is
 * the one left by the last layout pass, relative to the pivot, and each corner goes through the
 * Transform's matrix, so scale and rotation reach every piece.
 */
#include "platform/ui/image.h"

#include <algorithm>

#include "platform/data/reflect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_draw_list.h"

namespace eng {

REFLECT_DERIVED(Image, Graphic, sprite, preserveAspect, border, borderScale)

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
        // A 200x100 picture (pic 2) in a 100x100 rectangle is bound by the width: half.y becomes
        // 50 / 2 = 25 and 100x50 is drawn. Only the copy in r shrinks, so hit tests still cover
        // the full rectangle.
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
    const Vec4 colour = drawColor(ctx.alpha);
    if (border == Vec4(0) || sprite->width() <= 0 || sprite->height() <= 0) {
        const Vec2 corners[4] = {at(r.min.x, r.min.y), at(r.min.x, r.max.y),
                                 at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
        list.addQuad(corners, {0, 0}, {1, 1}, colour, UiTextureKind::Texture, sprite.get());
        return;
    }
    // Nine pieces: edge sizes in local units, shrunk together when the rectangle is smaller
    // than both edges; uv 0..1 from the bottom-left as the whole-sprite quad has it.
    const float w = float(sprite->width()), h = float(sprite->height());
    float left = border.x * borderScale, bottom = border.y * borderScale,
          right = border.z * borderScale, top = border.w * borderScale;
    // Edges of 30 and 30 in a width of 40 give fx = 40 / 60, so each shrinks to 20 and they meet
    // without overlapping. The 1e-4 floor avoids dividing by zero when both edges are zero.
    const float fx = std::min(1.0f, r.width() / std::max(1e-4f, left + right));
    const float fy = std::min(1.0f, r.height() / std::max(1e-4f, bottom + top));
    left *= fx, right *= fx, bottom *= fy, top *= fy;
    const float xs[4] = {r.min.x, r.min.x + left, r.max.x - right, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + bottom, r.max.y - top, r.max.y};
    // These use the unscaled border, so a shrunk or scaled edge still shows its whole strip of the
    // sprite.
    const float us[4] = {0, border.x / w, 1 - border.z / w, 1};
    const float vs[4] = {0, border.y / h, 1 - border.w / h, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // A side without a border, or a middle squeezed to nothing, leaves an empty column or
            // row.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            const Vec2 corners[4] = {at(xs[i], ys[j]), at(xs[i], ys[j + 1]),
                                     at(xs[i + 1], ys[j + 1]), at(xs[i + 1], ys[j])};
            list.addQuad(corners, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, colour,
                         UiTextureKind::Texture, sprite.get());
        }
}

}  // namespace eng
