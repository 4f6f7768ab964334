#pragma once
// Image: a coloured rectangle, or a picture stretched over the element's rectangle.
// Main thread only.
#include "platform/ui/graphic.h"

namespace eng {

class Image final : public Graphic {
  public:
    void populate(UiDrawList& list, const UiDrawContext& ctx) override;
};

}  // namespace eng
