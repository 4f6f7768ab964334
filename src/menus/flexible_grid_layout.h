#pragma once
// FlexibleGridLayout: a grid whose cells are sized to fill the grid's rectangle. In the
// fit modes the row and column counts come from the number of child objects (inactive
// ones included); in the fixed modes they are the designer's. The whole layout happens in
// the horizontal input pass; the other three passes do nothing. Rows or columns of 0 lay
// nothing out (with one warning).
#include "platform/data/reflect.h"
#include "platform/ui/layout_group.h"

namespace game {

enum class FitType { Uniform = 0, Width = 1, Height = 2, FixedRows = 3, FixedColumns = 4 };
REFLECT_ENUM(FitType, Uniform, Width, Height, FixedRows, FixedColumns)

class FlexibleGridLayout final : public eng::LayoutGroup {
  public:
    FitType fitType = FitType::Uniform;
    int Rows = 0;
    int Columns = 0;
    eng::Vec2 CellSize{0, 0};
    eng::Vec2 Spacing{0, 0};
    bool FitX = false;
    bool FitY = false;

    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override {}
    void setLayoutHorizontal() override {}
    void setLayoutVertical() override {}

  private:
    bool warned_ = false;
};

}  // namespace game
