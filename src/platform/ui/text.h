#pragma once
// Text: a label drawn with the default font (DejaVu Sans) or a face of the theme. The text is laid out in the
// element's rectangle: size in canvas units, wrapping at words (a word longer than a line
// breaks between characters), explicit line breaks, nine alignments, and best fit (the
// largest whole size from resizeTextMinSize to resizeTextMaxSize that fits, never below
// the minimum). Glyphs are rasterised at the canvas's pixel scale and placed on whole
// pixels, so text stays crisp on any screen. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/reflect.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace eng {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
REFLECT_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
             LowerLeft, LowerCenter, LowerRight)

enum class HorizontalWrapMode { Wrap, Overflow };
REFLECT_ENUM(HorizontalWrapMode, Wrap, Overflow)
enum class VerticalWrapMode { Truncate, Overflow };
REFLECT_ENUM(VerticalWrapMode, Truncate, Overflow)

/// A laid-out text in the element's local units (relative to the pivot).
struct TextLayout {
    struct Item {
        uint32_t codepoint;
        int charIndex;  ///< index of the code point in the text
        float x;        ///< pen position on the baseline
        float baseline;
    };
    struct Line {
        int firstItem = 0, itemCount = 0;
        int firstChar = 0, charCount = 0;  ///< code points, the line break excluded
        float width = 0, baseline = 0, left = 0;
    };
    std::vector<Item> items;
    std::vector<Line> lines;
    float fontSize = 0;  ///< the size used (after best fit)
    float lineHeight = 0;
    float height = 0;  ///< all lines, overflowing ones included
    float width = 0;   ///< widest line
    bool fits = true;
};

class Text final : public Graphic {
  public:
    Text() { color = {0.196f, 0.196f, 0.196f, 1}; }

    std::string text;
    int fontSize = 14;  ///< canvas units (em size)
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    float lineSpacing = 1;
    /// A face of the interface theme by name ("display", "body", "icons"; see
    /// assets/ui/theme.json); empty is the default face.
    std::string font;
    /// The face this label draws with.
    std::shared_ptr<Font> face() const;

    /// The layout of the current text in the current rectangle (cached).
    const TextLayout& layout();
    /// The size best fit chose (fontSize without best fit).
    float renderedFontSize() { return layout().fontSize; }
    /// Width and height the text needs unwrapped at fontSize, canvas units.
    float preferredWidth();
    float preferredHeight();
    /// Local x of the caret before code point `index`, and the baseline of its line.
    Vec2 caretPosition(int index);

    /// Set by an InputField while it shows a caret in this label (−1: none).
    void setCaret(int index) { caret_ = index; }
    int caret() const { return caret_; }

    void populate(UiDrawList& list, const UiDrawContext& ctx) override;

    /// Lays out `text` in a rectangle with these settings (the cache-free core).
    static TextLayout layoutText(const Font& font, std::string_view text, const Rect& rect,
                                 float size, TextAnchor alignment, HorizontalWrapMode wrap,
                                 VerticalWrapMode vertical, float lineSpacing);

  private:
    TextLayout layout_;
    std::string laidText_;
    Rect laidRect_{};
    int laidSize_ = -1, laidMin_ = -1, laidMax_ = -1;
    bool laidFit_ = false;
    TextAnchor laidAlign_{};
    HorizontalWrapMode laidWrap_{};
    VerticalWrapMode laidVertical_{};
    float laidSpacing_ = -1;
    std::string laidFont_;
    int caret_ = -1;
};

}  // namespace eng
