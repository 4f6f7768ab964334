#pragma once
// HorizontalLayoutGroup: children in a row from the left; see
// horizontal_or_vertical_layout_group.h.
#include "platform/ui/horizontal_or_vertical_layout_group.h"

namespace eng {

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
  public:
    void setLayoutHorizontal() override { layoutAlong(0, false); }
    void setLayoutVertical() override { layoutAlong(1, false); }
};

}  // namespace eng
