#pragma once
// Image: a coloured rectangle, or a picture (sprite) tinted by the colour over the
// element's rectangle; with preserveAspect the picture keeps its proportions, centred.
// Main thread only.
#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace eng {

class Image final : public Graphic {
  public:
    std::shared_ptr<Texture> sprite;
    bool preserveAspect = false;

    void populate(UiDrawList& list, const UiDrawContext& ctx) override;
};

}  // namespace eng
