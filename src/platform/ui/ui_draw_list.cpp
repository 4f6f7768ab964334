#include "platform/ui/ui_draw_list.h"

namespace eng {

void UiDrawList::clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

void UiDrawList::addQuad(const Vec2 c[4], Vec2 uvMin, Vec2 uvMax, const Vec4& color,
                         UiTextureKind kind, const void* texture) {
    if (color.w <= 0) return;
    // Consecutive quads of one texture share a batch; order across textures is kept, so
    // a panel drawn over text still covers it.
    if (batches_.empty() || batches_.back().kind != kind || batches_.back().texture != texture)
        batches_.push_back({kind, texture, uint32_t(indices_.size()), 0});
    const uint32_t base = uint32_t(vertices_.size());
    vertices_.push_back({c[0], {uvMin.x, uvMin.y}, color});
    vertices_.push_back({c[1], {uvMin.x, uvMax.y}, color});
    vertices_.push_back({c[2], {uvMax.x, uvMax.y}, color});
    vertices_.push_back({c[3], {uvMax.x, uvMin.y}, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices_.push_back(base + i);
    batches_.back().indexCount += 6;
}

}  // namespace eng
