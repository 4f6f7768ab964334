/*
 * Places children in equal cells, one axis per call. Both passes derive the same column count, and
 * a flexible count depends on this object's width, so the width must be final before the vertical
 * pass.
 */
#include "platform/ui/grid_layout_group.h"

#include <cmath>

#include "platform/ui/rect_transform.h"

namespace eng {

REFLECT_DERIVED(GridLayoutGroup, LayoutGroup, cellSize, spacing, constraint, constraintCount)

int GridLayoutGroup::columnCount() const {
    const int n = int(rectChildren_.size());
    if (n == 0) return 1;
    // At least 1, as it becomes a divisor.
    const int k = std::max(constraintCount, 1);
    switch (constraint) {
        case GridConstraint::FixedColumnCount:
            return k;
        case GridConstraint::FixedRowCount:
            // Rounds up: 7 children in 3 rows need 3 columns.
            return (n + k - 1) / k;
        case GridConstraint::Flexible:
            break;
    }
    const float inner = rectTransform().rect().width() - padding.left - padding.right;
    const float step = cellSize.x + spacing.x;
    // The last column needs no spacing after it, hence the added one: width 320, cells 100 and
    // spacing 10 give 330 / 110 = 3. The small term absorbs rounding error.
    int cols = step > 0 ? int(std::floor((inner + spacing.x + 1e-3f) / step)) : n;
    return std::clamp(cols, 1, n);
}

void GridLayoutGroup::place(int axis) {
    const int n = int(rectChildren_.size());
    if (n == 0) return;
    const int cols = columnCount();
    const int rows = (n + cols - 1) / cols;
    // Unfilled columns do not count towards the width being aligned.
    const int count = axis == 0 ? std::min(cols, n) : rows;
    const float required = cellSize[axis] * float(count) + spacing[axis] * float(count - 1);
    const float start = startOffset(axis, required);
    for (int i = 0; i < n; ++i) {
        const int index = axis == 0 ? i % cols : i / cols;
        setChildAlongAxis(*rectChildren_[size_t(i)], axis,
                          start + (cellSize[axis] + spacing[axis]) * float(index), cellSize[axis]);
    }
}

void GridLayoutGroup::setLayoutHorizontal() {
    place(0);
}
void GridLayoutGroup::setLayoutVertical() {
    place(1);
}

}  // namespace eng
