// The flexible grid: rows and columns in the three fit modes, cell sizes from the
// rectangle, spacing and margins, and the placing of children row by row.
#include "menus/flexible_grid_layout.h"

#include <gmock/gmock.h>

#include "support/ui_fixture.h"

namespace {

// Builds a 600 × 400 grid in the bottom left corner of a canvas, so that expected cells can be
// worked out by hand from those two sizes.
class FlexibleGridLayoutTest : public test::UiFixture {
  protected:
    // `fields` is pasted after a comma, so it must hold at least one JSON member. The inactive
    // children are the last ones: with 5 children and 1 inactive, that is C4.
    game::FlexibleGridLayout& load(const std::string& fields, int children, int inactive = 0) {
        std::string kids;
        for (int i = 0; i < children; ++i)
            kids += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) +
                    R"(", "active": )" + (i >= children - inactive ? "false" : "true") +
                    R"(, "components": [{"type": "RectTransform"}]})";
        EXPECT_EQ(
            loadSceneText(
                R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Grid", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
              "sizeDelta": [600, 400]}, {"type": "FlexibleGridLayout", )" +
                fields + R"(}], "children": [)" + kids + "]}]}]}")
                .errors,
            0);
        // Runs the layout before returning, so the grid's computed rows, columns and cell size can
        // be read straight away.
        ui().layout();
        return get<game::FlexibleGridLayout>("Canvas/Grid");
    }
    // (row, column) of a child from its place in a grid of cells `pitch` apart (no spacing
    // or margins), the pitch worked out by hand from the 600 × 400 rectangle.
    std::pair<int, int> cellOf(const std::string& child, eng::Vec2 pitch) {
        const eng::Rect r = screenRect("Canvas/Grid/" + child);
        const float col = r.min.x / pitch.x;
        // Screen y grows upwards while rows count from the top, so the row is measured from the
        // upper edge. With cells 400 / 3 high, a child whose top is at 266.67 gives 133.33 /
        // 133.33 = row 1.
        const float row = (400 - r.max.y) / pitch.y;
        EXPECT_NEAR(col, std::round(col), 1e-3) << child << " sits on a column";
        EXPECT_NEAR(row, std::round(row), 1e-3) << child << " sits on a row";
        return {int(std::lround(row)), int(std::lround(col))};
    }
};

TEST_F(FlexibleGridLayoutTest, FitModesFindRowsAndColumns) {
    struct Case {
        const char* fit;
        int children, rows, columns;
    };
    // Uniform rounds the square root of the count up for both directions: 5 gives 3 × 3. Width and
    // Height do so for columns or rows alone and derive the other by division: for 10 children
    // Height takes 4 rows, then 10 / 4 rounded up gives 3 columns.
    for (Case c : {Case{"Uniform", 5, 3, 3}, Case{"Width", 5, 2, 3}, Case{"Height", 10, 4, 3},
                   Case{"Uniform", 9, 3, 3}, Case{"Height", 5, 3, 2}, Case{"Width", 1, 1, 1}}) {
        // The 7s fit none of the cases, so a grid that kept the scene's values would be noticed.
        auto& g = load(std::string(R"("fitType": ")") + c.fit + R"(", "Rows": 7, "Columns": 7)",
                       c.children);
        EXPECT_EQ(g.Rows, c.rows) << c.fit << " " << c.children;
        EXPECT_EQ(g.Columns, c.columns) << c.fit << " " << c.children;
        EXPECT_TRUE(g.FitX && g.FitY);
    }
}

TEST_F(FlexibleGridLayoutTest, UniformFiveFillsTheFirstRowThenTheSecond) {
    load(R"("fitType": "Uniform")", 5);
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(cellOf("C" + std::to_string(i), {600.0f / 3, 400.0f / 3}));  // 3 × 3
    // The third row of the 3 × 3 grid stays empty; the cells do not grow to fill it.
    EXPECT_THAT(cells, ::testing::ElementsAre(std::pair{0, 0}, std::pair{0, 1}, std::pair{0, 2},
                                              std::pair{1, 0}, std::pair{1, 1}));
}

TEST_F(FlexibleGridLayoutTest, CellSizeUsesTwiceTheSpacingOverTheCountAndTheMargins) {
    auto& g = load(
        R"("fitType": "Uniform", "Spacing": [12, 9], "padding": {"left": 30, "right": 6, "top": 15, "bottom": 3})",
        4);
    // 2 × 2: 600 / 2 − 2 × 12 / 2 − 30 / 2 − 6 / 2 = 300 − 12 − 15 − 3
    EXPECT_FLOAT_EQ(g.CellSize.x, 270);
    // The height follows the same rule: 400 / 2 − 2 × 9 / 2 − 15 / 2 − 3 / 2 = 182.
    EXPECT_FLOAT_EQ(g.CellSize.y, 200 - 9 - 7.5f - 1.5f);
    const eng::Rect last = screenRect("Canvas/Grid/C3");  // row 1, column 1
    // One cell and one spacing along, then shifted by the left margin: 312. The right and bottom
    // margins only shrink the cells and move nothing.
    EXPECT_NEAR(last.min.x, 270 + 12 + 30, 1e-3);
    EXPECT_NEAR(400 - last.max.y, 182 + 9 + 15, 1e-3);
    EXPECT_NEAR(last.width(), 270, 1e-3);
}

TEST_F(FlexibleGridLayoutTest, InactiveChildrenCountButTakeNoCell) {
    auto& g = load(R"("fitType": "Uniform")", 5, 1);  // 5 children, the last inactive
    // Four counted children would give 2 rows; 3 shows that the inactive one is still counted. It
    // is missing only from the children that get placed.
    EXPECT_EQ(g.Rows, 3);
    EXPECT_EQ(g.rectChildren().size(), 4u);
    EXPECT_EQ(cellOf("C3", {600.0f / 3, 400.0f / 3}), (std::pair{1, 0}));
}

TEST_F(FlexibleGridLayoutTest, FixedModesKeepTheDesignersValues) {
    auto& g = load(
        R"("fitType": "FixedColumns", "Rows": 2, "Columns": 4, "CellSize": [50, 60], "FitX": false, "FitY": true)",
        6);
    EXPECT_EQ(g.Columns, 4);
    EXPECT_EQ(g.Rows, 2);
    EXPECT_FLOAT_EQ(g.CellSize.x, 50);
    // FitY is on, so the designer's 60 gives way to 400 / 2 rows = 200, while the width stays 50
    // because FitX is off.
    EXPECT_FLOAT_EQ(g.CellSize.y, 200);
    // Index 5 in four columns: 5 / 4 gives row 1, and the remainder 1 gives column 1.
    EXPECT_EQ(cellOf("C5", {50, 200}), (std::pair{1, 1}));
}

TEST_F(FlexibleGridLayoutTest, ZeroColumnsLayNothingOutAndWarnOnce) {
    auto& g = load(R"("fitType": "FixedRows", "Rows": 2, "Columns": 0)", 3);
    // A second pass after the one in load(): the single warning shows that it is not repeated with
    // every layout. With no columns there is no row or cell width to divide by, so the grid has to
    // stop before placing anything.
    ui().layout();
    EXPECT_EQ(g.Columns, 0);
    EXPECT_EQ(logs().count(eng::log::Level::Warning, "lays nothing out"), 1);
}

}  // namespace
