#pragma once
// The row and column layouts share this: children in sibling order along the main axis
// with `spacing` between them. When the group controls the children's size on an axis,
// a child's size there is its preferred size (LayoutElement, else a Text's preferred
// size, else 0) and, with force-expand, the free space is shared out equally (on the
// cross axis: the full inner size). When it does not control the size, children keep
// their own. The block is aligned inside the padding by childAlignment.
#include "platform/ui/layout_group.h"

namespace eng {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

  protected:
    /// Lays out the children along `axis` (0 in a row, 1 in a column).
    void layoutAlong(int axis, bool mainAxisIsVertical);
};

}  // namespace eng
