// Text layout with DejaVu Sans metrics: wrapping, alignment, truncation, best fit, and the
// glyph quads that reach the draw list.
#include "platform/ui/text.h"

#include <gmock/gmock.h>

#include "platform/ui/font.h"
#include "support/ui_fixture.h"

namespace {

using eng::HorizontalWrapMode;
using eng::Rect;
using eng::TextAnchor;
using eng::VerticalWrapMode;

class TextTest : public test::UiFixture {
  protected:
    // lay and the tests dereference this pointer, so a default font has to be found for them to
    // run.
    std::shared_ptr<eng::Font> font = eng::Font::defaultFont();
    // Lays text out directly, without a scene or canvas. The defaults wrap at the width and let
    // lines run past the bottom, so a test names just the modes it is about.
    eng::TextLayout lay(std::string_view s, Rect r, float size,
                        TextAnchor a = TextAnchor::UpperLeft,
                        HorizontalWrapMode w = HorizontalWrapMode::Wrap,
                        VerticalWrapMode v = VerticalWrapMode::Overflow) {
        return eng::Text::layoutText(*font, s, r, size, a, w, v, 1);
    }
    // A line holds no text of its own: it is a range in the layout's one list of items, given by
    // firstItem and itemCount. The code points are turned back into UTF-8 to compare with plain
    // strings.
    std::string lineText(const eng::TextLayout& l, size_t i) {
        std::string s;
        const auto& line = l.lines.at(i);
        for (int k = 0; k < line.itemCount; ++k)
            eng::appendUtf8(s, l.items[size_t(line.firstItem + k)].codepoint);
        return s;
    }
};

TEST_F(TextTest, FontMetricsAreDejaVus) {
    ASSERT_TRUE(font);
    // DejaVu Sans: 2048 units per em, ascent 1901, descent -483, advance of 'M' 1767.
    EXPECT_NEAR(font->ascent(20), 20 * 1901.0f / 2048, 0.01);
    // The descent is negative because it is measured from the baseline with y upwards.
    EXPECT_NEAR(font->descent(20), -20 * 483.0f / 2048, 0.01);
    // At a size of 2048, one font unit is one pixel, so the advance can be compared with the raw
    // metric.
    EXPECT_NEAR(font->advance('M', 2048), 1767, 0.5);
}

TEST_F(TextTest, WrapsAtWordsAndBreaksLongWords) {
    const float w = font->advance('a', 20);
    // Room for five letters a line.
    const Rect r{{0, -1000}, {w * 5 + 0.01f, 0}};
    // "aa aaa" would need six places, so it breaks at the space, which ends up on neither line.
    // The seven letter word fits no line and is cut into five and two; the newline then starts a
    // line of its own.
    const auto l = lay("aa aaa aaaaaaa\na", r, 20);
    std::vector<std::string> lines;
    for (size_t i = 0; i < l.lines.size(); ++i)
        lines.push_back(lineText(l, i));
    EXPECT_THAT(lines, ::testing::ElementsAre("aa", "aaa", "aaaaa", "aa", "a"));
    // Baselines fall from line to line as y grows upwards, hence the earlier one comes first.
    EXPECT_FLOAT_EQ(l.lines[1].baseline - l.lines[2].baseline, font->lineHeight(20));
    // Overflow keeps each paragraph on one line.
    EXPECT_EQ(lay("aa aaa aaaaaaa\na", r, 20, TextAnchor::UpperLeft, HorizontalWrapMode::Overflow)
                  .lines.size(),
              2u);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheRectangle) {
    const Rect r{{-100, -50}, {100, 50}};
    const float width = font->advance('W', 10) * 2;
    struct Case {
        TextAnchor a;
        float left;
        float top;  // top of the text block
    };
    const float h = font->lineHeight(10);
    // The block is one line of height h. Centred, its top is h / 2 above the middle; at the lower
    // right its bottom rests on -50, so its top is at -50 + h.
    for (Case c :
         {Case{TextAnchor::UpperLeft, -100, 50}, Case{TextAnchor::MiddleCenter, -width / 2, h / 2},
          Case{TextAnchor::LowerRight, 100 - width, -50 + h}}) {
        const auto l = lay("WW", r, 10, c.a);
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_NEAR(l.lines[0].left, c.left, 1e-3) << int(c.a);
        // The layout gives the baseline, and the ascent above it is the top of the line.
        EXPECT_NEAR(l.lines[0].baseline + font->ascent(10), c.top, 1e-3) << int(c.a);
    }
}

// The rectangle is two and a half lines high, so the third line fits in part and has to go as a
// whole.
TEST_F(TextTest, TruncateDropsLinesThatDoNotFit) {
    const float h = font->lineHeight(20);
    const Rect r{{0, 0}, {1000, h * 2.5f}};
    EXPECT_EQ(lay("1\n2\n3\n4", r, 20, TextAnchor::UpperLeft, HorizontalWrapMode::Wrap,
                  VerticalWrapMode::Truncate)
                  .lines.size(),
              2u);
    // The same text with the default overflow mode keeps its four lines.
    EXPECT_EQ(lay("1\n2\n3\n4", r, 20).lines.size(), 4u);
}

TEST_F(TextTest, BestFitChoosesTheLargestSizeThatFits) {
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "T", "components": [{"type": "RectTransform", "sizeDelta": [300, 60]},
          {"type": "Text", "text": "Continue", "resizeTextForBestFit": true, "resizeTextMinSize": 10, "resizeTextMaxSize": 200}]}]}]})");
    ui().layout();
    auto& t = get<eng::Text>("Canvas/T");
    const float size = t.renderedFontSize();
    // Measures a size independently of the search, in the text's own rectangle. Wrapping is off,
    // so a size that is too wide can't pass by breaking the word.
    auto fits = [&](float s) {
        return lay("Continue", t.rectTransform().rect(), s, TextAnchor::UpperLeft,
                   HorizontalWrapMode::Overflow)
            .fits;
    };
    EXPECT_TRUE(fits(size));
    // Together with the line above this pins the result: the size fits and one more does not.
    EXPECT_FALSE(fits(size + 1));
    // Rules out the fallback to the minimum, which the next step checks by itself.
    EXPECT_GT(size, 10);
    // Nothing fits a sliver: the minimum is used.
    t.rectTransform().sizeDelta = {2, 2};
    ui().layout();
    EXPECT_EQ(t.renderedFontSize(), 10);
}

TEST_F(TextTest, GlyphsLandOnWholePixelsAtTheCanvasScale) {
    // The position is fractional on purpose: at scale 2 the offsets 0.3 and 0.7 become 0.6 and 1.4
    // px, so the glyphs are on whole pixels just if the text rounds them.
    loadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "T", "components": [{"type": "RectTransform", "anchoredPosition": [0.3, 0.7], "sizeDelta": [600, 100]},
          {"type": "Text", "text": "Hi there", "fontSize": 30}]}]}]})");
    ui().setScreenSize({3840, 2160});  // scale 2: glyphs rasterised at 60 px
    const eng::UiDrawList& list = ui().buildDrawList();
    ASSERT_EQ(list.quadCount(), 7u);  // the space has no quad
    // The glyphs share one atlas, so a single batch is enough for the whole text.
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].kind, eng::UiTextureKind::FontAtlas);
    for (const auto& v : list.vertices()) {
        EXPECT_FLOAT_EQ(v.position.x, std::round(v.position.x));
        EXPECT_FLOAT_EQ(v.position.y, std::round(v.position.y));
    }
    // Asked for at 30 × 2 = 60 px. The first quad must be exactly as wide as this glyph, or the
    // atlas pixels would be stretched on screen.
    const eng::Glyph& h = font->glyph('H', 60);
    EXPECT_FALSE(h.empty);
    EXPECT_NEAR(list.vertices()[2].position.x - list.vertices()[0].position.x, h.size.x, 1e-3);
}

// The atlas holds only the rows its glyphs reach (a power of two, with the empty row above
// the highest glyph that linear sampling reads), grows as glyphs come without moving the
// ones placed before, and shrinks back when it starts over.
TEST_F(TextTest, AtlasHoldsTheRowsItsGlyphsReach) {
    auto loaded = eng::Font::load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    eng::Font& f = *loaded.value();  // its own atlas, not the shared default font's
    const int side = f.atlasSize();
    EXPECT_LT(f.atlasRows(), 64);
    // Copies a glyph's pixels out of the atlas, one byte each in rows of side bytes. Both texture
    // coordinates are scaled by side, even though the atlas may hold fewer rows, so they keep
    // their meaning when rows are added.
    auto box = [&](const eng::Glyph& g) {
        std::vector<uint8_t> px;
        const int x0 = int(std::lround(g.uvMin.x * side)), y0 = int(std::lround(g.uvMin.y * side));
        for (int y = y0; y < y0 + int(g.size.y); ++y)
            for (int x = x0; x < x0 + int(g.size.x); ++x)
                px.push_back(f.atlasPixels()[size_t(y) * size_t(side) + size_t(x)]);
        return px;
    };
    const eng::Glyph first = f.glyph('W', 24);
    const std::vector<uint8_t> firstPixels = box(first);
    ASSERT_FALSE(firstPixels.empty());
    EXPECT_GT(*std::max_element(firstPixels.begin(), firstPixels.end()), 200);
    bool startedOver = false;
    int highest = int(std::lround(first.uvMax.y * side));
    // The size differs on each pass, so each pass asks for a glyph the atlas has not seen: 30 px
    // gives 'E', 32 px gives 'G'.
    for (int size = 30; size <= 512 && !startedOver; size += 2) {
        const size_t before = f.glyphCount();
        const eng::Glyph g = f.glyph(uint32_t('A' + size % 26), size);
        // A new glyph normally raises the count. If it doesn't, the older ones were thrown out to
        // make room.
        startedOver = f.glyphCount() <= before;
        const int top = int(std::lround(g.uvMax.y * side));
        // After a fresh start the older glyphs no longer count, so the mark begins again at the
        // new glyph's top.
        highest = startedOver ? top : std::max(highest, top);
        SCOPED_TRACE("glyph of " + std::to_string(size) + " px up to row " + std::to_string(top));
        const int rows = f.atlasRows();
        EXPECT_EQ(rows & (rows - 1), 0) << rows << " rows is not a power of two";
        EXPECT_GE(rows, std::min(side, highest + 1));
        // Rounding up to a power of two less than doubles a number. With the highest glyph at row
        // 70, at least 71 rows are needed; 128 is within the bound of 2 × 72 = 144, and 256 would
        // not be.
        EXPECT_LE(rows, std::max(64, 2 * (highest + 2)));
        EXPECT_EQ(f.atlasPixels().size(), size_t(side) * size_t(rows));
        const std::vector<uint8_t> px = box(g);
        EXPECT_GT(*std::max_element(px.begin(), px.end()), 200) << "the glyph is in the atlas";
        // first keeps the coordinates from before the atlas grew, so equal pixels show that the
        // glyph was not moved. Once the atlas starts over they no longer apply.
        if (!startedOver) EXPECT_EQ(box(first), firstPixels) << "earlier glyphs stay where they are";
    }
    ASSERT_TRUE(startedOver) << "large glyphs fill the square and the atlas starts over";
    EXPECT_LT(f.atlasRows(), side);
}

TEST_F(TextTest, BadUtf8IsShownAsReplacementCharacters) {
    // 0xFF can't occur in UTF-8, and 0xC3 opens a two-byte sequence that the end of the string
    // cuts off. Each gives one replacement character, and decoding goes on after a bad byte.
    const auto cps = eng::decodeUtf8("a\xff\xc3");
    EXPECT_THAT(cps, ::testing::ElementsAre('a', 0xFFFD, 0xFFFD));
    EXPECT_EQ(eng::utf8Length("é\xffz"), 3u);
    // Takes a character index and gives a byte offset: "é" is two bytes long, so character 1
    // starts at byte 2.
    EXPECT_EQ(eng::utf8Offset("éz", 1), 2u);
}

}  // namespace
