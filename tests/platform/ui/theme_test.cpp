// The interface theme: colours by name from assets/ui/theme.json, faces by name with a
// fall-back, and sliced images that keep their corners at any size.
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/ui_fixture.h"

namespace {

class ThemeTest : public test::UiFixture {};

TEST_F(ThemeTest, ColourFieldsTakeThemeNamesAndRejectUnknownOnes) {
    ASSERT_EQ(loadSceneText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [{"name": "A", "components": [{"type": "RectTransform"},
                   {"type": "Image", "color": "@accent"}]}]}]})")
                  .errors,
              0);
    // "#ff9f1c" in the theme.
    const eng::Color c = get<eng::Image>("Canvas/A").color;
    EXPECT_NEAR(c.r, 1.0f, 1e-3f);
    EXPECT_NEAR(c.g, 0x9f / 255.0f, 1e-3f);
    EXPECT_NEAR(c.b, 0x1c / 255.0f, 1e-3f);

    const auto bad = loadSceneText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [{"name": "B", "components": [{"type": "RectTransform"},
                   {"type": "Image", "color": "@mauve"}]}]}]})");
    EXPECT_GT(bad.errors, 0);
    EXPECT_TRUE(logs().contains("a colour named in assets/ui/theme.json")) << "the error says why";
}

TEST_F(ThemeTest, NamedFacesLoadAndUnknownNamesFallBackToTheDefault) {
    const auto body = eng::Font::named("body");
    ASSERT_NE(body, nullptr);
    const auto missing = eng::Font::named("no such face");
    EXPECT_EQ(missing, eng::Font::defaultFont()) << "an unknown face still draws";
    EXPECT_TRUE(logs().contains("no font file for the face \"no such face\""));
    // A label with a face lays out with it (an em of the display face differs in width).
    ASSERT_EQ(loadSceneText(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [{"name": "T", "components": [{"type": "RectTransform", "sizeDelta": [800, 100]},
                   {"type": "Text", "text": "WWWW", "fontSize": 40, "font": "bodyBold"}]}]}]})")
                  .errors,
              0);
    auto& t = get<eng::Text>("Canvas/T");
    const float bold = t.preferredWidth();
    t.font = "";
    EXPECT_NE(t.preferredWidth(), bold) << "the face changes the layout";
}

TEST_F(ThemeTest, SlicedImageKeepsItsCornersAndStretchesTheMiddle) {
    struct Case {
        eng::Vec2 size;
        float corner;  // expected width of a corner piece in px
        size_t quads;  // empty middle pieces are left out
    } cases[] = {
        {{400, 200}, 20, 9},  // roomy: corners at border × borderScale
        {{30, 30}, 15, 4},    // smaller than two corners: they shrink together, no overlap
    };
    for (const Case& c : cases) {
        const std::string scene =
            R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
          "children": [{"name": "P", "components": [{"type": "RectTransform", "sizeDelta": [)" +
            std::to_string(c.size.x) + ", " + std::to_string(c.size.y) +
            R"(]}, {"type": "Image", "sprite": {"procedural": "roundedRect", "size": 64, "radius": 18},
             "border": [10, 10, 10, 10], "borderScale": 2}]}]}]})";
        ASSERT_EQ(loadSceneText(scene).errors, 0);
        const eng::UiDrawList& list = ui().buildDrawList();
        ASSERT_EQ(list.quadCount(), c.quads) << c.size.x;
        const auto& v = list.vertices();
        // The first piece is the bottom-left corner: its width on screen and its uv span.
        EXPECT_NEAR(v[3].position.x - v[0].position.x, c.corner, 0.01f) << c.size.x;
        EXPECT_NEAR(v[2].uv.x - v[0].uv.x, 10.0f / 64.0f, 1e-4f) << "corner uv " << c.size.x;
        // The pieces cover the rectangle exactly.
        float minX = 1e9f, maxX = -1e9f;
        for (const auto& p : v)
            minX = std::min(minX, p.position.x), maxX = std::max(maxX, p.position.x);
        EXPECT_NEAR(maxX - minX, c.size.x, 0.01f);
    }
}

}  // namespace
