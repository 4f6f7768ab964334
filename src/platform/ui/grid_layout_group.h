#pragma once
// GridLayoutGroup: children in cells of `cellSize`, row by row from the upper left,
// `spacing` between cells. The column count is fixed (FixedColumnCount), follows from a
// fixed row count (FixedRowCount), or is as many as fit the inner width (Flexible). The
// block of cells is aligned inside the padding by childAlignment.
#include "platform/ui/layout_group.h"

namespace eng {

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
REFLECT_ENUM(GridConstraint, Flexible, FixedColumnCount, FixedRowCount)

class GridLayoutGroup final : public LayoutGroup {
  public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    /// Columns and rows for the current children.
    int columnCount() const;
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;

  private:
    void place(int axis);
};

}  // namespace eng
