// The frame's draw list: drawing order, CanvasGroup opacity, batches by texture, canvas
// order, and an element turned by its Transform (the steering wheel) being hit where it is.
#include "platform/ui/ui_system.h"

#include <gmock/gmock.h>

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_event.h"
#include "support/ui_fixture.h"

namespace {

class UiSystemTest : public test::UiFixture {};

TEST_F(UiSystemTest, DrawListKeepsOrderOpacityAndBatches) {
    ASSERT_EQ(loadSceneText(R"({"objects": [
      {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
        {"name": "Over", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [0, 0, 1, 1]}]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0.5},
          {"type": "Image", "color": [1, 0, 0, 0.8]}], "children": [
            {"name": "Pic", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": {"procedural": "chequered", "size": 8}}]},
            {"name": "Gone", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [1, 1, 1, 0]}]},
            {"name": "Inner", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0.5},
              {"type": "Image"}]}]}]}]})")
                  .errors,
              0);
    const eng::UiDrawList& list = ui().buildDrawList();
    // Lower canvas first; an invisible image adds nothing.
    ASSERT_EQ(list.quadCount(), 4u);
    const auto& v = list.vertices();
    EXPECT_FLOAT_EQ(v[0].color.w, 0.4f);   // 0.8 × the panel's 0.5
    EXPECT_FLOAT_EQ(v[8].color.w, 0.25f);  // groups multiply
    EXPECT_EQ(v[12].color, eng::Vec4(0, 0, 1, 1));
    ASSERT_EQ(list.batches().size(), 3u);  // white, the picture, white again
    EXPECT_EQ(list.batches()[1].kind, eng::UiTextureKind::Texture);
    EXPECT_EQ(list.batches()[1].texture, get<eng::Image>("Canvas/Panel/Pic").sprite.get());
    EXPECT_EQ(list.batches()[2].indexCount, 12u);
    // The top canvas is also hit first.
    EXPECT_EQ(events().raycast({960, 540}), find("Top/Over"));
}

TEST_F(UiSystemTest, TurnedElementIsHitWhereItIsDrawn) {
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Wheel", "rotation": [0, 0, -90], "components": [{"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Image"}]}]}]})");
    // A long bar turned a quarter: now tall and thin.
    EXPECT_EQ(events().raycast({960, 700}), find("Canvas/Wheel"));
    EXPECT_EQ(events().raycast({1100, 540}), nullptr);
    // Its world position is its centre on the screen; with no camera that is the pixel.
    const eng::Vec3 p = find("Canvas/Wheel")->transform().position();
    EXPECT_EQ(eng::worldToScreenPoint(nullptr, p), eng::Vec2(960, 540));
    // Scaled to nothing (an entrance's start) it takes no pointer.
    find("Canvas/Wheel")->transform().setLocalScale(eng::Vec3(0));
    EXPECT_EQ(events().raycast({960, 540}), nullptr);
}

TEST_F(UiSystemTest, ObjectsOutsideTheInterfaceAndDisabledCanvasesAreSkipped) {
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Plain", "children": [{"name": "Lost", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
        {"name": "Shown", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})");
    ui().layout();
    EXPECT_EQ(ui().drawOrder().size(), 1u);
    get<eng::Canvas>("Canvas").setEnabled(false);
    ui().layout();
    EXPECT_TRUE(ui().drawOrder().empty());
}

TEST_F(UiSystemTest, ChangesToTheTreeShowInTheNextLayout) {
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Row", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]}, {"type": "HorizontalLayoutGroup"}],
          "children": [{"name": "A", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]})");
    ui().layout();
    ASSERT_EQ(ui().drawOrder().size(), 1u);
    eng::GameObject* row = find("Canvas/Row");
    // A new element, a picture added to a plain child, and one taken away.
    auto& b = engine().createObject("B", &row->transform());
    b.addComponent<eng::Image>();
    auto& plain = engine().createObject("Plain", &row->transform());
    ui().layout();
    EXPECT_EQ(ui().drawOrder().size(), 2u);
    EXPECT_NEAR(screenRect("Canvas/Row/B").width(), 200, 1e-3);  // the row is shared by two
    plain.addComponent<eng::Image>();
    ui().layout();
    EXPECT_EQ(ui().drawOrder().size(), 3u);
    engine().destroy(find("Canvas/Row/A"));
    stepFrames(1);
    auto& c = engine().createObject("C", &row->transform());
    c.addComponent<eng::Image>();
    ui().layout();
    ASSERT_EQ(ui().drawOrder().size(), 3u);
    EXPECT_EQ(ui().drawOrder().back().graphic, c.getComponent<eng::Image>());
    // Reordering children reorders the drawing.
    c.transform().setSiblingIndex(0);
    ui().layout();
    EXPECT_EQ(ui().drawOrder().front().graphic, c.getComponent<eng::Image>());
}

}  // namespace
