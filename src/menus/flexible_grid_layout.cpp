/*
 * Works out the row and column counts, then the cell size, then each child's place, in that order
 * because each step uses the one before. The fit modes overwrite Rows, Columns, FitX and FitY; the
 * fixed modes use them as set.
 */
#include "menus/flexible_grid_layout.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/rect_transform.h"

namespace game {

REFLECT_DERIVED(FlexibleGridLayout, LayoutGroup, fitType, Rows, Columns, CellSize, Spacing, FitX,
                FitY)

void FlexibleGridLayout::calculateLayoutInputHorizontal() {
    eng::LayoutGroup::calculateLayoutInputHorizontal();

    if (fitType == FitType::Uniform || fitType == FitType::Width || fitType == FitType::Height) {
        FitX = FitY = true;
        const int n = transform().childCount();
        // The smallest square that holds n children: 5 give ceil(2.24) = 3, so 3 by 3. Width then
        // cuts the rows to ceil(5 / 3) = 2, and Height does the same to the columns.
        const int side = int(std::ceil(std::sqrt(float(n))));
        Rows = Columns = side;
        if (fitType == FitType::Width && Columns > 0)
            Rows = int(std::ceil(float(n) / float(Columns)));
        if (fitType == FitType::Height && Rows > 0)
            Columns = int(std::ceil(float(n) / float(Rows)));
    }
    // No children gives a side of 0 and ends here, before the divisions below.
    if (Rows <= 0 || Columns <= 0) {
        if (!warned_)
            eng::log::warn("{}: FlexibleGridLayout with {} rows and {} columns lays nothing out",
                           gameObject().path(), Rows, Columns);
        warned_ = true;
        return;
    }

    const eng::Vec2 size = rectTransform().rect().size();
    // For example, a width of 300 with 3 columns, spacing 10 and no padding gives 100 - 6.67 =
    // 93.33.
    const float cols = float(Columns), rows = float(Rows);
    // Twice the spacing over the count, as the grid has always been sized.
    if (FitX)
        CellSize.x =
            size.x / cols - 2 * (Spacing.x / cols) - padding.left / cols - padding.right / cols;
    if (FitY)
        CellSize.y =
            size.y / rows - 2 * (Spacing.y / rows) - padding.top / rows - padding.bottom / rows;

    for (size_t i = 0; i < rectChildren_.size(); ++i) {
        // Cells fill row by row: with 3 columns, index 4 lands in row 1, column 1.
        const int row = int(i) / Columns;
        const int column = int(i) - row * Columns;
        eng::RectTransform& item = *rectChildren_[i];
        const float x = CellSize.x * float(column) + Spacing.x * float(column) + padding.left;
        const float y = CellSize.y * float(row) + Spacing.y * float(row) + padding.top;
        setChildAlongAxis(item, 0, x, CellSize.x);
        setChildAlongAxis(item, 1, y, CellSize.y);
    }
}

}  // namespace game
