/*
 * Draws one quad over the element's screen corners, choosing the texture and tint from the element
 * and its material.
 */
#include "platform/ui/raw_image.h"

#include "platform/data/reflect.h"
#include "platform/ui/ui_draw_list.h"

namespace eng {

REFLECT_DERIVED(RawImage, Graphic, texture, material, uvRect)

void RawImage::populate(UiDrawList& list, const UiDrawContext& ctx) {
    const auto c = rectTransform().screenCorners();
    Vec4 col = drawColor(ctx.alpha);
    Texture* tex = texture.get();
    if (material) {
        col *= material->color.vec();
        if (!tex) tex = material->mainTexture.get();
    }
    // Turns position and size into two corners: (0.5, 0, 0.5, 1) gives (0.5, 0) to (1, 1), the
    // right half.
    const Vec2 uv0{uvRect.x, uvRect.y}, uv1{uvRect.x + uvRect.z, uvRect.y + uvRect.w};
    if (tex)
        list.addQuad(c.data(), uv0, uv1, col, UiTextureKind::Texture, tex);
    else
        list.addQuad(c.data(), uv0, uv1, col, UiTextureKind::White);
}

}  // namespace eng
