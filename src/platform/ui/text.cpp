/*
 * Breaks a string into lines, places each code point in the rectangle and emits a quad for each
 * glyph that has something to draw. layoutText does the placing from its arguments alone; layout()
 * caches its result against copies of the settings and, for best fit, runs it at several sizes.
 * populate and caretPosition read the cached layout, while the preferred sizes call layoutText
 * directly and leave the cache alone. Positions stay in local units until populate maps them
 * through the transform.
 */
#include "platform/ui/text.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/font.h"
#include "platform/ui/ui_draw_list.h"

namespace eng {

REFLECT_DERIVED(Text, Graphic, text, fontSize, alignment, horizontalOverflow, verticalOverflow,
                resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, lineSpacing, font)

namespace {

// This and row() rely on TextAnchor listing three columns per row: MiddleRight is 5, so 5 % 3 = 2
// is right and 5 / 3 = 1 is middle. Reordering the enum breaks both.
int column(TextAnchor a) {
    return int(a) % 3;
}  // 0 left, 1 centre, 2 right
int row(TextAnchor a) {
    return int(a) / 3;
}  // 0 upper, 1 middle, 2 lower

// The count leaves out the newline or the space at which the line was broken.
struct RawLine {
    int first = 0, count = 0;  // code points
    float width = 0;
};

// Greedy word wrap. A break after a space keeps the space on the line it ends but does
// not count its width, so right-aligned lines end flush.
std::vector<RawLine> breakLines(const Font& font, const std::vector<uint32_t>& cps, float size,
                                float maxWidth, bool wrap) {
    std::vector<RawLine> lines;
    RawLine cur;
    float pen = 0;
    int lastSpace = -1;      // index of the last space on the current line
    float widthAtSpace = 0;  // line width before that space
    const int n = int(cps.size());
    for (int i = 0; i < n; ++i) {
        const uint32_t c = cps[size_t(i)];
        if (c == '\n') {
            cur.count = i - cur.first;
            cur.width = pen;
            lines.push_back(cur);
            cur = {i + 1, 0, 0};
            pen = 0;
            lastSpace = -1;
            continue;
        }
        const float adv = font.advance(c, size);
        // A space never starts a new line, so it may hang over the edge. The last test keeps at
        // least one character on each line, which lets a rectangle narrower than a glyph still
        // make progress.
        if (wrap && c != ' ' && pen + adv > maxWidth && i > cur.first) {
            if (lastSpace >= cur.first) {
                // Break at the last space: the line ends before it, the next starts after.
                cur.count = lastSpace - cur.first;
                cur.width = widthAtSpace;
                lines.push_back(cur);
                cur = {lastSpace + 1, 0, 0};
                pen = 0;
                // Measures again what moves down, up to but not including i, whose advance is
                // added below. With advances of 1 and a limit of 5, "ab cdef" breaks at 'e': the
                // first line is "ab" with width 2, and the pen restarts at 2 for "cd".
                for (int k = cur.first; k < i; ++k)
                    pen += font.advance(cps[size_t(k)], size);
            } else {
                // One word wider than the line: break between characters.
                cur.count = i - cur.first;
                cur.width = pen;
                lines.push_back(cur);
                cur = {i, 0, 0};
                pen = 0;
            }
            // The old index belongs to the finished line and must not be used to break the new
            // one.
            lastSpace = -1;
        }
        if (c == ' ') {
            lastSpace = i;
            widthAtSpace = pen;
        }
        pen += adv;
    }
    // Trailing spaces stay in the count, so the caret can move through them; only the width drops
    // them.
    cur.count = n - cur.first;
    cur.width = pen;
    // Trailing spaces do not widen a line for alignment.
    for (int k = cur.first + cur.count - 1; k >= cur.first && cps[size_t(k)] == ' '; --k)
        cur.width -= font.advance(' ', size);
    // Pushed even when empty, so empty text has one line and text ending in a newline has an empty
    // last line, which gives the caret a place.
    lines.push_back(cur);
    return lines;
}

}  // namespace

TextLayout Text::layoutText(const Font& font, std::string_view text, const Rect& rect, float size,
                            TextAnchor alignment, HorizontalWrapMode wrap,
                            VerticalWrapMode vertical, float lineSpacing) {
    TextLayout out;
    out.fontSize = size;
    const std::vector<uint32_t> cps = decodeUtf8(text);
    const auto lines = breakLines(font, cps, size, rect.width(), wrap == HorizontalWrapMode::Wrap);
    const float lh = font.lineHeight(size) * lineSpacing;
    const float ascent = font.ascent(size);
    out.lineHeight = lh;
    // The first line is one font line high; each further line adds the spaced line height.
    const float fullLine = font.lineHeight(size);
    // With a font line of 20 and a spacing of 1.5, three lines take 20 + 2 × 30 = 80.
    out.height = lines.empty() ? 0 : fullLine + lh * float(lines.size() - 1);
    for (auto& l : lines)
        out.width = std::max(out.width, l.width);
    // The height counts every line, so truncation does not make a text fit. The small tolerance
    // absorbs float rounding.
    out.fits = out.height <= rect.height() + 1e-3f &&
               (wrap == HorizontalWrapMode::Wrap || out.width <= rect.width() + 1e-3f);

    size_t shown = lines.size();
    if (vertical == VerticalWrapMode::Truncate) {
        // Only whole lines that fit the rectangle are kept.
        shown = 0;
        while (shown < lines.size() && fullLine + lh * float(shown) <= rect.height() + 1e-3f)
            ++shown;
    }
    // Alignment uses only the lines that are kept. In a height of 50, lines of 20 + 30 + 30 keep
    // two, and those two are centred or set at the bottom as a block.
    const float shownHeight = shown == 0 ? 0 : fullLine + lh * float(shown - 1);
    float top = rect.max.y;
    if (row(alignment) == 1)
        top = rect.center().y + shownHeight * 0.5f;
    else if (row(alignment) == 2)
        top = rect.min.y + shownHeight;

    for (size_t li = 0; li < shown; ++li) {
        const RawLine& r = lines[li];
        TextLayout::Line line;
        line.firstChar = r.first;
        line.charCount = r.count;
        line.width = r.width;
        // y points up, so later lines have smaller baselines: a top of 100, an ascent of 15 and a
        // line height of 30 give 85, then 55.
        line.baseline = top - ascent - lh * float(li);
        line.left = rect.min.x;
        if (column(alignment) == 1)
            line.left = rect.center().x - r.width * 0.5f;
        else if (column(alignment) == 2)
            line.left = rect.max.x - r.width;
        line.firstItem = int(out.items.size());
        float pen = line.left;
        for (int k = r.first; k < r.first + r.count; ++k) {
            const uint32_t c = cps[size_t(k)];
            // Each code point gets an item, spaces included, so an offset from firstChar is also
            // an offset from firstItem. caretPosition depends on this.
            out.items.push_back({c, k, pen, line.baseline});
            pen += font.advance(c, size);
        }
        line.itemCount = int(out.items.size()) - line.firstItem;
        out.lines.push_back(line);
    }
    return out;
}

std::shared_ptr<Font> Text::face() const {
    return font.empty() ? Font::defaultFont() : Font::named(font);
}

const TextLayout& Text::layout() {
    const Rect r = rectTransform().rect();
    // Whatever affects the layout has to be compared here and copied below, or a change to it
    // would return the old result. Colour and caret are absent because they move no glyph.
    if (laidText_ == text && laidRect_ == r && laidSize_ == fontSize &&
        laidFit_ == resizeTextForBestFit && laidMin_ == resizeTextMinSize &&
        laidMax_ == resizeTextMaxSize && laidAlign_ == alignment &&
        laidWrap_ == horizontalOverflow && laidVertical_ == verticalOverflow &&
        laidSpacing_ == lineSpacing && laidFont_ == font)
        return layout_;
    laidFont_ = font;
    laidText_ = text;
    laidRect_ = r;
    laidSize_ = fontSize;
    laidFit_ = resizeTextForBestFit;
    laidMin_ = resizeTextMinSize;
    laidMax_ = resizeTextMaxSize;
    laidAlign_ = alignment;
    laidWrap_ = horizontalOverflow;
    laidVertical_ = verticalOverflow;
    laidSpacing_ = lineSpacing;

    // From here on this local hides the member of the same name, so the face name has to be
    // compared and stored above.
    const std::shared_ptr<Font> font = face();
    if (!font) {
        layout_ = {};
        return layout_;
    }
    auto run = [&](float size) {
        return layoutText(*font, text, r, size, alignment, horizontalOverflow, verticalOverflow,
                          lineSpacing);
    };
    if (!resizeTextForBestFit) {
        layout_ = run(float(std::max(fontSize, 0)));
        return layout_;
    }
    // Fitting is monotonic in the size, so a binary search over whole sizes finds the
    // largest that fits; the minimum is used when nothing fits.
    int lo = std::max(resizeTextMinSize, 1), hi = std::max(resizeTextMaxSize, lo);
    while (lo < hi) {
        // Rounding up keeps the loop moving: with lo = 10 and hi = 11, rounding down would try 10
        // again and again. From 10 to 40 with 17 the largest that fits, it tries 25, 17, 21, 19
        // and 18, and ends at 17.
        const int mid = (lo + hi + 1) / 2;
        if (layoutText(*font, text, r, float(mid), alignment, horizontalOverflow,
                       VerticalWrapMode::Overflow, lineSpacing)
                .fits)
            lo = mid;
        else
            hi = mid - 1;
    }
    layout_ = run(float(lo));
    return layout_;
}

// Only explicit newlines break here, and the size is fontSize even when best fit is on.
float Text::preferredWidth() {
    const auto font = face();
    if (!font) return 0;
    Rect wide{{0, 0}, {1e9f, 1e9f}};
    return layoutText(*font, text, wide, float(fontSize), TextAnchor::UpperLeft,
                      HorizontalWrapMode::Overflow, VerticalWrapMode::Overflow, lineSpacing)
        .width;
}

// With wrapping on, lines break at the rectangle's current width, so settle the width before
// asking for the height.
float Text::preferredHeight() {
    const auto font = face();
    if (!font) return 0;
    Rect r = rectTransform().rect();
    r.max.y = r.min.y + 1e9f;
    return layoutText(*font, text, r, float(fontSize), TextAnchor::UpperLeft, horizontalOverflow,
                      VerticalWrapMode::Overflow, lineSpacing)
        .height;
}

Vec2 Text::caretPosition(int index) {
    const TextLayout& l = layout();
    const auto font = face();
    const Rect r = rectTransform().rect();
    // Empty text still has a line and takes the loop below. This branch is for a missing face or a
    // rectangle too low for one line, and places the caret as if a single line were aligned there.
    if (l.lines.empty() || !font) {
        float x = r.min.x;
        if (column(alignment) == 1)
            x = r.center().x;
        else if (column(alignment) == 2)
            x = r.max.x;
        const float size = float(fontSize);
        const float lh = font ? font->lineHeight(size) : size;
        float top = r.max.y;
        if (row(alignment) == 1)
            top = r.center().y + lh * 0.5f;
        else if (row(alignment) == 2)
            top = r.min.y + lh;
        return {x, top - (font ? font->ascent(size) : size)};
    }
    for (const auto& line : l.lines) {
        // A line also accepts the index just past its last character. In "ab\ncd" index 2 is the
        // end of the first line and 3 the start of the second. Where a long word was split, both
        // lines match and the earlier one wins.
        if (index < line.firstChar || index > line.firstChar + line.charCount) continue;
        if (index < line.firstChar + line.charCount) {
            const auto& item = l.items[size_t(line.firstItem + (index - line.firstChar))];
            return {item.x, line.baseline};
        }
        // At the end of the line.
        float x = line.left;
        // Adds up the items instead of using line.width, which leaves out trailing spaces and
        // would hold the caret back while they are typed.
        for (int k = 0; k < line.itemCount; ++k)
            x += font->advance(l.items[size_t(line.firstItem + k)].codepoint, l.fontSize);
        return {x, line.baseline};
    }
    // An index in truncated text matches no line that was kept, so the caret rests at the end of
    // the last one.
    const auto& last = l.lines.back();
    return {last.left + last.width, last.baseline};
}

void Text::populate(UiDrawList& list, const UiDrawContext& ctx) {
    const std::shared_ptr<Font> font = face();
    if (!font) return;
    const TextLayout& l = layout();
    const Vec4 col = drawColor(ctx.alpha);
    const Mat4& m = transform().localToWorld();
    // Screen px per local unit along x and y (canvas scale × any tween scale), and whether
    // the element is axis-aligned: then glyphs land on whole pixels.
    const Vec2 ax{m[0][0], m[0][1]}, ay{m[1][0], m[1][1]};
    const float sx = glm::length(ax), sy = glm::length(ay);
    const bool aligned = std::abs(ax.y) < 1e-4f && std::abs(ay.x) < 1e-4f;
    // Rasterise at the canvas's pixel size; a tween's extra scale stretches the quads
    // instead of filling the atlas with every in-between size.
    const int pixelSize = std::max(1, int(std::lround(l.fontSize * ctx.canvasScale)));
    // Uses the rounded pixel size, so quads get their exact size back: 14 units at scale 1.25 is
    // 17.5, rasterised at 18, and 18 × 14 / 18 is 14 again.
    const float glyphToLocal = 1.0f / (float(pixelSize) / l.fontSize);
    auto toScreen = [&](Vec2 p) {
        const Vec4 w = m * Vec4(p.x, p.y, 0, 1);
        return Vec2(w.x, w.y);
    };
    for (const auto& item : l.items) {
        const Glyph& g = font->glyph(item.codepoint, pixelSize);
        // Skipping leaves the gap intact, as the advance was already added during layout.
        if (g.empty) continue;
        Vec2 corners[4];
        // Snapping also needs the scale to equal the canvas scale. Only then does a rasterised
        // pixel cover one screen pixel.
        if (aligned && std::abs(sx - ctx.canvasScale) < 1e-3f &&
            std::abs(sy - ctx.canvasScale) < 1e-3f) {
            const Vec2 pen = toScreen({item.x, item.baseline});
            // The pen is rounded, not the corners, and the glyph's size is added unscaled, so its
            // pixels are not stretched.
            const Vec2 o{std::round(pen.x) + g.offset.x, std::round(pen.y) + g.offset.y};
            corners[0] = o;
            corners[1] = {o.x, o.y + g.size.y};
            corners[2] = o + g.size;
            corners[3] = {o.x + g.size.x, o.y};
        } else {
            // The box is built in local units and each corner goes through the matrix, so it
            // follows rotation and scale.
            const Vec2 o = Vec2(item.x, item.baseline) + g.offset * glyphToLocal;
            const Vec2 s = g.size * glyphToLocal;
            corners[0] = toScreen(o);
            corners[1] = toScreen({o.x, o.y + s.y});
            corners[2] = toScreen(o + s);
            corners[3] = toScreen({o.x + s.x, o.y});
        }
        list.addQuad(corners, g.uvMin, g.uvMax, col, UiTextureKind::FontAtlas, font.get());
    }
    // Added after the glyphs, so the caret is drawn over them.
    if (caret_ >= 0) {
        const Vec2 c = caretPosition(caret_);
        const float asc = font->ascent(l.fontSize > 0 ? l.fontSize : float(fontSize));
        const float desc = font->descent(l.fontSize > 0 ? l.fontSize : float(fontSize));
        // About 1.5 screen pixels wide at any canvas scale: at scale 2 it is 0.75 units. The lower
        // bound avoids dividing by zero.
        const float w = 1.5f / std::max(ctx.canvasScale, 1e-3f);
        Vec2 corners[4] = {toScreen({c.x, c.y + desc}), toScreen({c.x, c.y + asc}),
                           toScreen({c.x + w, c.y + asc}), toScreen({c.x + w, c.y + desc})};
        list.addQuad(corners, {0, 0}, {0, 0}, col, UiTextureKind::White);
    }
}

}  // namespace eng
