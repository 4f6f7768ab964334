#pragma once
// Image: a coloured rectangle, or a picture (sprite) tinted by the colour over the
// element's rectangle; with preserveAspect the picture keeps its proportions, centred;
// with a border it is drawn sliced in nine.
// Main thread only.
#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace eng {

class Image final : public Graphic {
  public:
    std::shared_ptr<Texture> sprite;
    bool preserveAspect = false;
    /// Sliced drawing: the sprite's edges (left, bottom, right, top, in sprite pixels) keep
    /// their size and only the middle stretches, so rounded corners stay round on a panel
    /// of any size. All zero draws the whole sprite stretched.
    Vec4 border{0};
    /// Canvas units per sprite pixel of the sliced edges.
    float borderScale = 1;

    void populate(UiDrawList& list, const UiDrawContext& ctx) override;
};

}  // namespace eng
