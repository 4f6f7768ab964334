#pragma once
// RawImage: a texture (or a material's texture) shown over the element's rectangle with
// a tint colour and a uv rectangle. Main thread only.
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace eng {

class RawImage final : public Graphic {
  public:
    Rect uvRect{{0, 0}, {1, 1}};
    void populate(UiDrawList& list, const UiDrawContext& ctx) override;
};

}  // namespace eng
