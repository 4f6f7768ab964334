#pragma once
// Font: a TrueType face read with stb_truetype, its metrics and a glyph atlas. Metrics
// take a font size in canvas units (the em size); glyphs are rasterised on demand at a
// whole pixel size into one 8-bit atlas, which the overlay pass uploads when its version
// changes. The default face is DejaVu Sans. Main thread only; fonts live for the process.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/result.h"

namespace eng {

struct Glyph {
    Vec2 uvMin{0}, uvMax{0};  ///< atlas uv of the bitmap, uvMin at its bottom-left
    Vec2 offset{0};           ///< px from the pen on the baseline to the bitmap's bottom-left
    Vec2 size{0};             ///< px
    bool empty = true;        ///< nothing to draw (space)
};

class Font {
  public:
    /// DejaVu Sans from /usr/share/fonts (or $FLIPDRIVE_FONT); null with an error logged once
    /// when it cannot be read.
    static std::shared_ptr<Font> defaultFont();
    static Result<std::shared_ptr<Font>> load(const std::string& path);
    /// A face of the interface theme by name: the first file of its list in
    /// assets/ui/theme.json ("faces") that loads. A name without a face, or whose files are
    /// all missing, warns once and gives the default font.
    static std::shared_ptr<Font> named(const std::string& name);

    ~Font();

    float ascent(float size) const { return ascent_ * scale(size); }
    float descent(float size) const { return descent_ * scale(size); }  ///< negative
    float lineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * scale(size); }
    float advance(uint32_t codepoint, float size) const {
        return advanceUnits(codepoint) * scale(size);
    }
    float scale(float size) const { return size * emScale_; }

    /// The glyph rasterised at `pixelSize` (1..512), rasterising it into the atlas when new.
    const Glyph& glyph(uint32_t codepoint, int pixelSize);

    /// The atlas's width in texels, and the side of the square its glyphs are placed in
    /// (the atlas starts over when that is full). Glyph uvs are fractions of this square.
    int atlasSize() const { return atlasSize_; }
    /// The rows of the square the atlas holds so far: the rows in use (and the gap above
    /// them) rounded up to a power of two. The rows above would all be empty.
    int atlasRows() const { return atlasRows_; }
    /// One byte of coverage per texel, atlasSize() x atlasRows(), row 0 at the bottom (GL
    /// convention).
    const std::vector<uint8_t>& atlasPixels() const { return atlas_; }
    /// Changes whenever atlas pixels change.
    uint64_t atlasVersion() const { return atlasVersion_; }
    size_t glyphCount() const { return glyphs_.size(); }

  private:
    Font() = default;
    float advanceUnits(uint32_t codepoint) const;
    void clearAtlas();
    void holdRows(int rows);

    struct Face;
    std::unique_ptr<Face> face_;
    float emScale_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    mutable std::vector<float> asciiAdvance_;  // font units, first 256 code points
    mutable std::unordered_map<uint32_t, float> otherAdvance_;

    int atlasSize_ = 2048;
    int atlasRows_ = 0;
    std::vector<uint8_t> atlas_;
    uint64_t atlasVersion_ = 1;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;
};

/// Decodes UTF-8; invalid bytes become U+FFFD, so no text can break the layout.
std::vector<uint32_t> decodeUtf8(std::string_view text);
/// The number of code points of UTF-8 text (invalid bytes count one each).
size_t utf8Length(std::string_view text);
/// The byte offset of code point `index` (the length when past the end).
size_t utf8Offset(std::string_view text, size_t index);
void appendUtf8(std::string& out, uint32_t codepoint);

}  // namespace eng
