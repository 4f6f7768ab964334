#pragma once
// VerticalLayoutGroup: children in a column from the top; see
// horizontal_or_vertical_layout_group.h.
#include "platform/ui/horizontal_or_vertical_layout_group.h"

namespace eng {

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  public:
    void setLayoutHorizontal() override { layoutAlong(0, true); }
    void setLayoutVertical() override { layoutAlong(1, true); }
};

}  // namespace eng
