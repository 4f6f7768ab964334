#pragma once
// RawImage: a texture (or a material's texture) shown over the element's rectangle with
// a tint colour and a uv rectangle (x, y, width, height of the picture, 0..1). A material
// adds its colour to the tint and gives its main texture when `texture` is not set.
// Without a picture it draws the tint alone. Main thread only.
#include <memory>

#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace eng {

class RawImage final : public Graphic {
  public:
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Material> material;
    Vec4 uvRect{0, 0, 1, 1};  ///< x, y, width, height
    void populate(UiDrawList& list, const UiDrawContext& ctx) override;
};

}  // namespace eng
