// Layout maths: anchors, pivots, canvas scaling and the layout groups, through scenes
// laid out by the headless UI system.
#include "platform/ui/rect_transform.h"

#include <gmock/gmock.h>

#include "platform/ui/canvas.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/horizontal_layout_group.h"
#include "support/ui_fixture.h"

namespace {

using eng::Rect;
using eng::Vec2;

// Compares the four edges one by one to a thousandth of a pixel. A failure is reported at the
// lines in here, so pass what when a test checks several rectangles; otherwise the message doesn't
// tell which one was wrong.
void expectRect(const Rect& r, Vec2 min, Vec2 max, const std::string& what = {}) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3) << what;
    EXPECT_NEAR(r.max.x, max.x, 1e-3) << what;
    EXPECT_NEAR(r.max.y, max.y, 1e-3) << what;
}

class RectTransformTest : public test::UiFixture {};

struct AnchorCase {
    const char* name;
    // Pasted into the component's JSON object after its type, so it has to be a comma-separated
    // run of fields without braces.
    const char* rect;  // RectTransform fields
    Vec2 min, max;     // expected screen px on 1920×1080
};

// The size is the span of the anchors on the parent plus sizeDelta, and the pivot point sits at
// the anchor point moved by anchoredPosition, with y growing upwards. For the margins case the
// width is 1920 - 40 = 1880 around x = 960 + 10, which gives 30 to 1910; the height is 1080 - 20 =
// 1060 around 540, which gives 10 to 1070.
TEST_F(RectTransformTest, AnchorsPivotsAndOffsetsPlaceTheRectangle) {
    const AnchorCase cases[] = {
        {"centred", R"("sizeDelta": [100, 50])", {910, 515}, {1010, 565}},
        {"offset from the centre",
         R"("anchoredPosition": [100, -40], "sizeDelta": [100, 50])",
         {1010, 475},
         {1110, 525}},
        {"pivot at the lower left",
         R"("pivot": [0, 0], "sizeDelta": [100, 50])",
         {960, 540},
         {1060, 590}},
        {"stretched over the parent",
         R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
         {0, 0},
         {1920, 1080}},
        {"stretched with margins",
         R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -20], "anchoredPosition": [10, 0])",
         {30, 10},
         {1910, 1070}},
        {"top-right corner",
         R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-20, -20], "sizeDelta": [200, 80])",
         {1700, 980},
         {1900, 1060}},
        {"bottom strip",
         R"("anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 120])",
         {0, 0},
         {1920, 120}},
    };
    for (const auto& c : cases) {
        // A scene that doesn't load ends the whole test here, as the lookup of "Canvas/E" below
        // would have nothing sound to measure.
        ASSERT_EQ(
            loadSceneText(
                std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
            "children": [{"name": "E", "components": [{"type": "RectTransform", )") +
                c.rect + "}]}]}]}")
                .errors,
            0)
            << c.name;
        expectRect(screenRect("Canvas/E"), c.min, c.max, c.name);
    }
}

TEST_F(RectTransformTest, ChildrenFollowTheirParentsRectangleAndScale) {
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
          "pivot": [0, 0], "anchoredPosition": [100, 100], "sizeDelta": [400, 200]}], "children": [
            {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]}]}]}]}]})");
    // Fill takes the left half of the 400 × 200 panel at its full height: 200 × 200 from the
    // panel's corner at (100, 100).
    expectRect(screenRect("Canvas/Panel/Fill"), {100, 100}, {300, 300});
    // The panel's own scale (a tween's) scales the children about the panel's pivot.
    find("Canvas/Panel")->transform().setLocalScale({0.5f, 0.5f, 1});
    // The panel's pivot is its lower left corner, so that corner stays put while the 200 px sides
    // shrink to 100.
    expectRect(screenRect("Canvas/Panel/Fill"), {100, 100}, {200, 200});
    // Its world position is its pivot in screen pixels.
    EXPECT_NEAR(find("Canvas/Panel")->transform().position().x, 100, 1e-3);
}

// The scene leaves matchWidthOrHeight at its default, and the expected scales follow from the
// height alone: 2160 / 1080 = 2, 720 / 1080 = 2/3, while 2340 × 1080 stays at 1 however wide it
// is.
TEST_F(RectTransformTest, CanvasKeepsTheDesignHeightOnPhoneAndDesktop) {
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
        "children": [{"name": "TopBar", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
          "pivot": [0.5, 1], "sizeDelta": [0, 100]}]},
          {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
          "pivot": [1, 0], "sizeDelta": [200, 200]}]}]}]})");
    struct Screen {
        Vec2 size;
        float scale;
    };
    for (Screen s : {Screen{{1920, 1080}, 1}, Screen{{2340, 1080}, 1}, Screen{{3840, 2160}, 2},
                     Screen{{1280, 720}, 2.0f / 3}}) {
        ui().setScreenSize(s.size);
        const Rect bar = screenRect("Canvas/TopBar");
        const Rect corner = screenRect("Canvas/Corner");
        EXPECT_NEAR(get<eng::Canvas>("Canvas").scaleFactor(), s.scale, 1e-4) << s.size.x;
        // Sizes given in the scene are in design units, so they are multiplied by the scale to get
        // pixels. At 1280 × 720 the 100 unit bar is 66.7 px high and reaches from 653.3 to the top
        // edge at 720.
        expectRect(bar, {0, s.size.y - 100 * s.scale}, s.size, "top bar");
        expectRect(corner, {s.size.x - 200 * s.scale, 0}, {s.size.x, 200 * s.scale}, "corner");
    }
    // Following the width instead: the wide phone scales up.
    get<eng::Canvas>("Canvas").matchWidthOrHeight = 0;
    ui().setScreenSize({2340, 1080});
    // The scale is read straight afterwards with no rectangle asked for in between, so the layout
    // is run by hand first. The expected factor is 2340 / 1920 = 1.21875.
    ui().layout();
    EXPECT_NEAR(get<eng::Canvas>("Canvas").scaleFactor(), 2340.0f / 1920.0f, 1e-4);
}

// The child's pivot of (0.3, 0.8) is off centre on both axes, so a placement that forgot the
// pivot, or took it for the middle, would miss the expected rectangle.
TEST_F(RectTransformTest, SetChildAlongAxisMeasuresFromTheTopLeft) {
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Box", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [500, 300]}], "children": [{"name": "C", "components": [{"type": "RectTransform", "pivot": [0.3, 0.8]}]}]}]}]})");
    auto& c = get<eng::RectTransform>("Canvas/Box/C");
    // Axis 0 is x and axis 1 is y. The two numbers are the distance from the left or top edge and
    // the size, so x runs from 20 to 20 + 60 = 80.
    eng::LayoutGroup::setChildAlongAxis(c, 0, 20, 60);
    eng::LayoutGroup::setChildAlongAxis(c, 1, 30, 40);
    // 20 from the left, 30 down from the top (300 high): y from 230 to 270.
    expectRect(screenRect("Canvas/Box/C"), {20, 230}, {80, 270});
}

// Hidden and Free sit between the laid out children on purpose: if either took a share or a gap, B
// and C would be shifted.
TEST_F(RectTransformTest, HorizontalGroupSharesTheRowAndSkipsIgnoredAndInactiveChildren) {
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Row", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [620, 100]}, {"type": "HorizontalLayoutGroup", "spacing": 10,
          "padding": {"left": 10, "right": 10, "top": 5, "bottom": 5}}], "children": [
            {"name": "A", "components": [{"type": "RectTransform"}]},
            {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"}]},
            {"name": "B", "components": [{"type": "RectTransform"}]},
            {"name": "Free", "components": [{"type": "RectTransform", "sizeDelta": [7, 7]}, {"type": "LayoutElement", "ignoreLayout": true}]},
            {"name": "C", "components": [{"type": "RectTransform"}, {"type": "LayoutElement", "preferredWidth": 100}]}]}]}]})");
    // Inner width 600 minus 2 gaps = 580; C prefers 100, the 480 left is shared by three.
    const float share = 480.0f / 3;
    // With a share of 160, A covers 10 to 170, B 180 to 340 and C 350 to 610, which is the row's
    // 620 less the right padding. The height is the row's 100 less 5 at the top and 5 at the
    // bottom.
    expectRect(screenRect("Canvas/Row/A"), {10, 5}, {10 + share, 95}, "A");
    expectRect(screenRect("Canvas/Row/B"), {20 + share, 5}, {20 + 2 * share, 95}, "B");
    expectRect(screenRect("Canvas/Row/C"), {30 + 2 * share, 5}, {30 + 3 * share + 100, 95}, "C");
    // The group must leave a child with ignoreLayout as the scene made it.
    EXPECT_EQ(get<eng::RectTransform>("Canvas/Row/Free").sizeDelta, Vec2(7, 7));
}

TEST_F(RectTransformTest, VerticalGroupWithoutExpandKeepsSizesAndAligns) {
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Col", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [300, 400]}, {"type": "VerticalLayoutGroup", "spacing": 20, "childAlignment": "UpperCenter",
          "childControlWidth": false, "childControlHeight": false, "childForceExpandWidth": false, "childForceExpandHeight": false}],
          "children": [{"name": "A", "components": [{"type": "RectTransform", "sizeDelta": [100, 50]}]},
                       {"name": "B", "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}]}]}]}]})");
    // The column is 300 wide and 400 high. A is centred with (300 - 100) / 2 = 100 on either side
    // and hangs from the top edge, so it covers y from 350 to 400.
    expectRect(screenRect("Canvas/Col/A"), {100, 350}, {200, 400}, "A");
    // B starts the spacing of 20 below A, at 330, and is 80 high; its side margins are (300 - 200)
    // / 2 = 50.
    expectRect(screenRect("Canvas/Col/B"), {50, 250}, {250, 330}, "B");
}

TEST_F(RectTransformTest, GridGroupFillsRowsFromTheUpperLeft) {
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Grid", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [330, 500]}, {"type": "GridLayoutGroup", "cellSize": [100, 50], "spacing": [10, 5]}],
          "children": [{"name": "0", "components": [{"type": "RectTransform"}]}, {"name": "1", "components": [{"type": "RectTransform"}]},
                       {"name": "2", "components": [{"type": "RectTransform"}]}, {"name": "3", "components": [{"type": "RectTransform"}]}]}]}]})");
    // Two cells and two gaps precede the third child: 2 × (100 + 10) = 220. The first row touches
    // the top edge at 500.
    expectRect(screenRect("Canvas/Grid/2"), {220, 450}, {320, 500}, "third");
    EXPECT_EQ(get<eng::GridLayoutGroup>("Canvas/Grid").columnCount(),
              3);  // 3 × 100 + 2 × 10 = 320 fits 330
    // The second row's top is 500 - 50 - 5 = 445.
    expectRect(screenRect("Canvas/Grid/3"), {0, 395}, {100, 445}, "second row");
    // No number of columns is set here or in the scene, so the group's default applies. The third
    // child then opens the second row, which means two columns.
    get<eng::GridLayoutGroup>("Canvas/Grid").constraint = eng::GridConstraint::FixedColumnCount;
    expectRect(screenRect("Canvas/Grid/2"), {0, 395}, {100, 445}, "two columns");
}

TEST_F(RectTransformTest, SafeAreaOptionIsCheckedAndUsed) {
    restart({"--safe-area", "0,80,1080,2200"});
    // The option reads as x, y, width and height, so this area ends at y = 80 + 2200 = 2280, not
    // at 2200.
    EXPECT_EQ(ui().safeArea(), Rect::fromPositionSize({0, 80}, {1080, 2200}));
    // Among the refused forms are too few and too many numbers, words instead of numbers, a width
    // of zero and a negative position.
    for (const char* bad : {"1,2,3", "a,b,c,d", "0,0,0,10", "0,0,10,10,5", "-1,0,10,10", ""})
        EXPECT_FALSE(eng::parseSafeArea(bad).has_value()) << bad;
    // Without the option the safe area is the screen.
    restart();
    // The size is changed after the restart, so the safe area has to follow the current screen,
    // not the one at start.
    ui().setScreenSize({2340, 1080});
    EXPECT_EQ(ui().safeArea(), Rect::fromPositionSize({0, 0}, {2340, 1080}));
}

}  // namespace
