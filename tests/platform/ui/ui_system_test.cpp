// The frame's draw list: drawing order, CanvasGroup opacity, batches by texture, canvas
// order, and an element turned by its Transform (the steering wheel) being hit where it is.
#include "platform/ui/ui_system.h"

#include <gmock/gmock.h>

#include <functional>

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/pointer_event.h"
#include "platform/ui/text.h"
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

// The layout pass keeps what it found of the tree from frame to frame. Whatever changes
// between two frames, the next frame's layout must be the one a pass that finds everything
// again makes: each case changes one input, steps a frame (the frame loop lays out), checks
// what the change should do, and compares every rectangle and the drawing order with a pass
// made after telling the scene its shape changed.
TEST_F(UiSystemTest, AKeptLayoutFollowsEveryChangeOfItsInputs) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> check;
    };
    const char* scene = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Row", "components": [{"type": "RectTransform", "sizeDelta": [600, 100]},
          {"type": "HorizontalLayoutGroup", "childForceExpandWidth": false}], "children": [
          {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Go"}]},
          {"name": "Box", "components": [{"type": "RectTransform"}, {"type": "LayoutElement", "preferredWidth": 50},
            {"type": "Image"}]},
          {"name": "Plain", "components": [{"type": "RectTransform"}]}]},
        {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
          "pivot": [1, 1], "sizeDelta": [100, 50]}, {"type": "Image"}]},
        {"name": "Safe", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
          "sizeDelta": [0, 0]}, {"type": "SafeAreaAnchors"}, {"type": "Image"}]}]}]})";
    const char* paths[] = {"Canvas/Row", "Canvas/Row/Label", "Canvas/Row/Box", "Canvas/Row/Plain",
                           "Canvas/Corner", "Canvas/Safe"};
    auto rect = [&](const char* path) {
        eng::GameObject* g = find(path);  // an inactive object is not found: no rectangle
        return g ? g->getComponent<eng::RectTransform>()->screenRect() : eng::Rect{};
    };
    auto near = [](const eng::Rect& a, const eng::Rect& b) {
        return glm::all(glm::lessThan(glm::abs(a.min - b.min), eng::Vec2(1e-3f))) &&
               glm::all(glm::lessThan(glm::abs(a.max - b.max), eng::Vec2(1e-3f)));
    };
    const Case cases[] = {
        {"text", [&] { get<eng::Text>("Canvas/Row/Label").text = "Go much further"; },
         [&] {
             const float wide = get<eng::Text>("Canvas/Row/Label").preferredWidth();
             EXPECT_GT(wide, 100);
             EXPECT_NEAR(rect("Canvas/Row/Label").width(), wide, 1e-3);
             EXPECT_NEAR(rect("Canvas/Row/Box").min.x, rect("Canvas/Row/Label").max.x, 1e-3);
         }},
        {"size", [&] { get<eng::RectTransform>("Canvas/Row").sizeDelta = {1000, 300}; },
         [&] {
             EXPECT_NEAR(rect("Canvas/Row").width(), 1000, 1e-3);
             EXPECT_NEAR(rect("Canvas/Row/Label").min.x, rect("Canvas/Row").min.x, 1e-3);
             EXPECT_NEAR(rect("Canvas/Row/Box").height(), 300, 1e-3);
         }},
        {"anchors",
         [&] {
             auto& rt = get<eng::RectTransform>("Canvas/Corner");
             rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
         },
         [&] { EXPECT_TRUE(near(rect("Canvas/Corner"), {{0, 0}, {100, 50}})); }},
        {"active state", [&] { find("Canvas/Row/Label")->setActive(false); },
         [&] {
             EXPECT_NEAR(rect("Canvas/Row/Box").min.x, rect("Canvas/Row").min.x, 1e-3);
             EXPECT_EQ(ui().drawOrder().size(), 3u) << "box, corner, safe";
         }},
        {"canvas size", [&] { ui().setScreenSize({2400, 1620}); },
         [&] {
             // The canvas follows the height: 1.5 px per unit.
             EXPECT_TRUE(near(rect("Canvas/Corner"), {{2250, 1545}, {2400, 1620}}));
             EXPECT_NEAR(rect("Canvas/Row").center().x, 1200, 1e-3);
             EXPECT_NEAR(rect("Canvas/Row").width(), 900, 1e-3);
         }},
        {"safe area", [&] { ui().setSafeArea(eng::Rect{{100, 0}, {1820, 1000}}); },
         [&] { EXPECT_TRUE(near(rect("Canvas/Safe"), {{100, 0}, {1820, 1000}})); }},
        {"a component added", [&] { find("Canvas/Row/Plain")->addComponent<eng::Image>(); },
         [&] {
             ASSERT_EQ(ui().drawOrder().size(), 5u);
             EXPECT_EQ(ui().drawOrder()[2].graphic, find("Canvas/Row/Plain")->getComponent<eng::Image>());
         }},
        {"a layout element added",
         [&] { find("Canvas/Row/Label")->addComponent<eng::LayoutElement>().preferredWidth = 70; },
         [&] { EXPECT_NEAR(rect("Canvas/Row/Label").width(), 70, 1e-3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        ASSERT_EQ(loadSceneText(scene).errors, 0);
        stepFrames(2);
        ASSERT_EQ(ui().drawOrder().size(), 4u);
        c.change();
        stepFrames(1);
        c.check();
        std::vector<eng::Rect> kept;
        for (const char* p : paths)
            kept.push_back(rect(p));
        const auto keptOrder = ui().drawOrder();
        eng::SceneShape::changed();
        ui().layout();
        for (size_t i = 0; i < std::size(paths); ++i)
            EXPECT_TRUE(near(kept[i], rect(paths[i]))) << paths[i];
        ASSERT_EQ(keptOrder.size(), ui().drawOrder().size());
        for (size_t i = 0; i < keptOrder.size(); ++i)
            EXPECT_EQ(keptOrder[i].graphic, ui().drawOrder()[i].graphic) << i;
    }
}

}  // namespace
