/*
 * Loads TrueType faces, measures and rasterises their glyphs, and converts text between UTF-8 and
 * code points. load() builds each Font; defaultFont() and named() keep theirs in static storage,
 * so repeated requests share one face and one atlas. Metrics stay in font units and are scaled on
 * request, while glyph() packs bitmaps into shelves from the bottom of the atlas up. A full atlas
 * is emptied and refilled on demand, so glyph references and uvs from before that no longer hold.
 */
#include "platform/ui/font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/core/log.h"
#include "platform/data/resources.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
// The library's own functions we do not call would each be a warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace eng {

struct Font::Face {
    // `info` keeps pointers into these bytes, so they must live as long as it does and never be
    // reallocated.
    std::string bytes;
    stbtt_fontinfo info{};
};

// Defined here because unique_ptr needs the complete Face to delete it, and the header only
// declares it.
Font::~Font() = default;

std::shared_ptr<Font> Font::defaultFont() {
    // Runs once: a failed load is kept as null and not tried again. An empty environment variable
    // counts as unset.
    static std::shared_ptr<Font> font = [] {
        const char* env = std::getenv("FLIPDRIVE_FONT");
        const std::string path =
            env && *env ? env : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        auto r = load(path);
        if (!r.ok()) {
            log::error("user interface: {}", r.error());
            return std::shared_ptr<Font>();
        }
        return r.value();
    }();
    return font;
}

std::shared_ptr<Font> Font::named(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Font>, std::less<>> faces;
    if (auto it = faces.find(name); it != faces.end()) return it->second;
    std::shared_ptr<Font> found;
    auto theme = Resources::json("ui/theme.json");
    const Json* list = nullptr;
    if (theme.ok() && theme.value()->is_object() && theme.value()->contains("faces") &&
        (*theme.value())["faces"].is_object() && (*theme.value())["faces"].contains(name))
        list = &(*theme.value())["faces"][name];
    // A face may be a single path or a list of paths; a single one is wrapped so that one loop
    // serves both.
    if (list && (list->is_array() || list->is_string())) {
        const Json files = list->is_string() ? Json::array({*list}) : *list;
        for (const Json& f : files) {
            if (!f.is_string()) continue;
            auto r = load(f.get<std::string>());
            if (r.ok()) {
                found = r.value();
                break;
            }
        }
    }
    if (!found) {
        log::warn("user interface: no font file for the face \"{}\" (assets/ui/theme.json); "
                  "using the default font",
                  name);
        found = defaultFont();
    }
    // The fallback is stored under the name too, which is what limits the warning to once per
    // name. It is null when the default font could not be loaded.
    faces.emplace(name, found);
    return found;
}

Result<std::shared_ptr<Font>> Font::load(const std::string& path) {
    auto bytes = readTextFile(path);
    if (!bytes.ok())
        return Result<std::shared_ptr<Font>>::failure("cannot read the font " + path + ": " +
                                                      bytes.error());
    // The constructor is private, so make_shared cannot be used.
    std::shared_ptr<Font> f(new Font());
    f->face_ = std::make_unique<Face>();
    // The bytes move to their final place before `data` is taken, since moving a string can change
    // its address.
    f->face_->bytes = std::move(bytes.value());
    const auto* data = reinterpret_cast<const unsigned char*>(f->face_->bytes.data());
    // Index 0 picks the first face of a font collection; a negative offset means the data is no
    // font stb knows.
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&f->face_->info, data, offset))
        return Result<std::shared_ptr<Font>>::failure("not a TrueType font: " + path);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&f->face_->info, &a, &d, &g);
    f->ascent_ = float(a);
    f->descent_ = float(d);
    f->lineGap_ = float(g);
    // Pixels per font unit at size 1. With 2048 units to the em, an advance of 1024 at size 16
    // gives 1024 * 16 / 2048 = 8.
    f->emScale_ = stbtt_ScaleForMappingEmToPixels(&f->face_->info, 1.0f);
    // -1 marks an advance not looked up yet; advanceUnits() fills the table as code points are
    // asked for.
    f->asciiAdvance_.assign(256, -1.0f);
    f->clearAtlas();
    return f;
}

float Font::advanceUnits(uint32_t cp) const {
    // Advances are asked for every glyph of every layout; the table saves stb's cmap walk.
    if (cp < 256 && asciiAdvance_[cp] >= 0) return asciiAdvance_[cp];
    if (cp >= 256) {
        auto it = otherAdvance_.find(cp);
        if (it != otherAdvance_.end()) return it->second;
    }
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&face_->info, int(cp), &adv, &lsb);
    if (cp < 256)
        asciiAdvance_[cp] = float(adv);
    else
        otherAdvance_[cp] = float(adv);
    return float(adv);
}

// The atlas keeps only the rows its glyphs reach: a few hundred rows of text in most
// scenes, where the whole square would be 4 MiB (and as much again in the GL texture).
constexpr int kFirstAtlasRows = 32;

void Font::clearAtlas() {
    atlasRows_ = std::min(kFirstAtlasRows, atlasSize_);
    atlas_.assign(size_t(atlasSize_) * size_t(atlasRows_), 0);
    glyphs_.clear();
    shelfX_ = shelfY_ = 1;
    shelfHeight_ = 0;
    // Counts up instead of restarting, so that a reader holding an older version sees the change.
    ++atlasVersion_;
}

void Font::holdRows(int rows) {
    if (rows <= atlasRows_) return;
    // Doubling keeps regrowth rare: a request for 43 rows takes 32 to 64. The cap below stops at
    // the full square.
    while (atlasRows_ < rows && atlasRows_ < atlasSize_)
        atlasRows_ *= 2;
    atlasRows_ = std::min(atlasRows_, atlasSize_);
    // The width is fixed and rows are stored bottom first, so growing appends empty rows and
    // leaves placed glyphs where they are.
    atlas_.resize(size_t(atlasSize_) * size_t(atlasRows_), 0);
}

const Glyph& Font::glyph(uint32_t cp, int pixelSize) {
    if (pixelSize < 1) pixelSize = 1;
    if (pixelSize > 512) pixelSize = 512;
    // The size was clamped to 512 above, so it fits the low 16 bits and cannot run into the code
    // point.
    const uint64_t key = (uint64_t(cp) << 16) | uint64_t(pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    const float s = stbtt_ScaleForMappingEmToPixels(&face_->info, float(pixelSize));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&face_->info, int(cp), s, s, &x0, &y0, &x1, &y1);
    Glyph g;
    const int w = x1 - x0, h = y1 - y0;
    // A glyph without a box, such as a space, or one too large for the square skips packing and is
    // cached as empty.
    if (w > 0 && h > 0 && w < atlasSize_ - 2 && h < atlasSize_ - 2) {
        // Shelf packing with a one-texel gap so bilinear sampling never bleeds.
        if (shelfX_ + w + 1 > atlasSize_) {
            // The row is full: open a new shelf above the tallest glyph of this one, plus the gap.
            shelfX_ = 1;
            shelfY_ += shelfHeight_ + 1;
            shelfHeight_ = 0;
        }
        if (shelfY_ + h + 1 > atlasSize_) {
            // Full: start over; the glyphs in use come back on demand.
            clearAtlas();
            // Recurses once at most: on a cleared atlas the shelf starts at 1, and the size test
            // above ensures that the glyph fits there.
            return glyph(cp, pixelSize);
        }
        // Its rows and the empty one above it, which linear sampling of its top row reads.
        holdRows(shelfY_ + h + 2);
        std::vector<uint8_t> bitmap(size_t(w) * size_t(h));
        stbtt_MakeCodepointBitmap(&face_->info, bitmap.data(), w, h, w, s, s, int(cp));
        // stb writes rows top-down; the atlas keeps row 0 at the bottom like GL.
        for (int row = 0; row < h; ++row) {
            // With shelfY_ 1 and h 10, bitmap row 0 lands in atlas row 10 and row 9 in atlas row
            // 1.
            const int dstRow = shelfY_ + (h - 1 - row);
            std::memcpy(&atlas_[size_t(dstRow) * size_t(atlasSize_) + size_t(shelfX_)],
                        &bitmap[size_t(row) * size_t(w)], size_t(w));
        }
        // Divided by the full side and not by the rows held, so uvs stay correct when holdRows()
        // grows the atlas.
        const float inv = 1.0f / float(atlasSize_);
        g.uvMin = {float(shelfX_) * inv, float(shelfY_) * inv};
        g.uvMax = {float(shelfX_ + w) * inv, float(shelfY_ + h) * inv};
        g.offset = {float(x0), float(-y1)};  // stb's y grows down from the baseline
        g.size = {float(w), float(h)};
        g.empty = false;
        shelfX_ += w + 1;
        if (h > shelfHeight_) shelfHeight_ = h;
        ++atlasVersion_;
    }
    return glyphs_.emplace(key, g).first->second;
}

std::vector<uint32_t> decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or an
        // impossible lead.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + size_t(n) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte. For C3 A9 that is 3, and the loop makes (3 <<
        // 6) | 0x29 = U+00E9.
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            const auto cc = uint8_t(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is dropped, so a valid character right after a broken sequence
            // still decodes.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

size_t utf8Length(std::string_view s) {
    return decodeUtf8(s).size();
}

// Steps exactly as decodeUtf8() does, with a broken sequence counting one byte, so an index into
// the decoded text finds the same character here. In C3 A9 41, index 1 gives offset 2.
size_t utf8Offset(std::string_view s, size_t index) {
    size_t i = 0;
    for (size_t n = 0; i < s.size() && n < index; ++n) {
        const auto c = uint8_t(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > s.size()) len = 1;
        // Setting the length to 1 also ends this loop.
        for (size_t k = 1; k < len; ++k)
            if ((uint8_t(s[i + k]) & 0xC0) != 0x80) len = 1;
        i += len;
    }
    return i;
}

// Writes the shortest form by range: U+20AC takes three bytes, E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace eng
