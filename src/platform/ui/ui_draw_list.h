#pragma once
// The user interface of one frame as textured, coloured quads in screen pixels (y up),
// in drawing order and batched by texture: what the overlay pass uploads and draws in
// one go. Built by UiSystem::buildDrawList; headless engines build it too (tests and
// benchmarks read it). Main thread only.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace eng {

struct UiVertex {
    Vec2 position;  ///< screen px
    Vec2 uv;
    Vec4 color;  ///< r, g, b, a 0..1, not premultiplied
};

enum class UiTextureKind : uint8_t {
    White,      ///< untextured: the colour alone
    FontAtlas,  ///< the glyph atlas (alpha in the red channel)
    Texture,    ///< a picture (`texture` points at it)
};

struct UiBatch {
    UiTextureKind kind = UiTextureKind::White;
    const void* texture = nullptr;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class UiDrawList {
  public:
    void clear();
    /// Corners bottom-left, top-left, top-right, bottom-right; uv of the same corners
    /// from `uvMin` (bottom-left) to `uvMax` (top-right).
    void addQuad(const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax, const Vec4& color,
                 UiTextureKind kind, const void* texture = nullptr);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<UiBatch>& batches() const { return batches_; }
    size_t quadCount() const { return vertices_.size() / 4; }

  private:
    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<UiBatch> batches_;
};

}  // namespace eng
