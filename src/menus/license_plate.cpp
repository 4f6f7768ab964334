/*
 * Draws the plate text over the chosen design and puts the picture on the car's material. onCreate
 * loads the stored values and takes the material, onStart settles the text and design, and paint
 * then installs a deferred texture whose callback runs painted. shown_ and PlateMat carry the
 * results between these steps.
 */
#include "menus/license_plate.h"

#include <algorithm>
#include <cmath>

#include "persistence/preferences.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/font.h"

namespace game {

REFLECT_FIELDS(LicensePlate, Text, designs, TextColor, PlateText, PlateDesign,
               LicensePlateNameChanged)

void LicensePlate::onCreate() {
    PlateText = Preferences::get(keys::pref::LicensePlateText, "");
    PlateDesign = Preferences::get(keys::pref::LicensePlateDesign, keys::defaults::LicensePlateDesign);
    LicensePlateNameChanged =
        Preferences::get(keys::pref::LicensePlateNameChanged, LicensePlateNameChanged);
    auto* renderer = gameObject().getComponent<eng::MeshRenderer>();
    // With no renderer this is null, and onStart still fills the label but paints nothing.
    PlateMat = renderer ? &renderer->instanceMaterial() : nullptr;
}

void LicensePlate::onStart() {
    if (LicensePlateNameChanged <= 0) {
        PlateText = "BRNDLCV";
    } else {
        // The second read falls back on the first, so LicensePlateString wins over
        // LicensePlateText, and the value already held comes last.
        PlateText = Preferences::get(keys::pref::LicensePlateText, PlateText);
        PlateText = Preferences::get(keys::pref::LicensePlateString, PlateText);
    }
    shown_ = PlateText.empty() ? "Player" : PlateText;
    if (Text) Text->text = shown_;
    if (!PlateMat) return;
    // There is no break, so of several entries with the same number the last one with a picture
    // wins. This must come before paint, which takes the current mainTexture as its background.
    for (const LicensePlateDesigns& d : designs)
        if (d.Number == PlateDesign && d.DesignImage) PlateMat->mainTexture = d.DesignImage;
    paint();
}

void LicensePlate::paint() {
    // A copy of the design with the text drawn on it, so the shared design stays clean.
    // Painted the first time the plate's pixels are needed (a headless run never needs them).
    const std::shared_ptr<eng::Texture> design = PlateMat->mainTexture;
    const int w = design ? design->width() : 256, h = design ? design->height() : 64;
    // The callback captures copies and a shared pointer, not this, so it can run after the
    // component is gone.
    auto out = eng::Texture::deferred(
        w, h, [design, w, h, text = shown_, textColor = TextColor] {
            return painted(design, w, h, text, textColor);
        });
    out->name = "licence plate";
    PlateMat->mainTexture = out;
}

std::shared_ptr<eng::Texture> LicensePlate::painted(const std::shared_ptr<eng::Texture>& design,
                                                    int w, int h, const std::string& text,
                                                    eng::Color TextColor) {
    auto out = std::make_shared<eng::Texture>(w, h, eng::Color{0.96f, 0.96f, 0.92f, 1});
    if (design) {
        // The sizes match because w and h were taken from this same design.
        out->pixels() = design->pixels();
    } else {
        // At a height of 64 the rim is 4 pixels; it is never thinner than 2.
        const int rim = std::max(2, h / 16);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < rim || y < rim || x >= w - rim || y >= h - rim) out->setPixel(x, y, TextColor);
    }
    std::shared_ptr<eng::Font> font = eng::Font::defaultFont();
    if (font) {
        const std::vector<uint32_t> cps = eng::decodeUtf8(text);
        // The largest size that fits 86 % of the width and 70 % of the height.
        int size = std::max(4, int(h * 0.7f));
        // On a 256 by 64 plate the search starts at size 44 and steps down until the text is at
        // most 220.16 wide, but stops at 4 even if it is still wider.
        auto widthAt = [&](int s) {
            float width = 0;
            for (uint32_t cp : cps) width += font->advance(cp, float(s));
            return width;
        };
        while (size > 4 && widthAt(size) > w * 0.86f) --size;
        // Centres the line of text: with ascent 40 and descent -10 on a height of 64 the baseline
        // is 32 + 15 = 47, so the text spans rows 7 to 57.
        const float baseline = h * 0.5f + (font->ascent(float(size)) + font->descent(float(size))) * 0.5f;
        float pen = (w - widthAt(size)) * 0.5f;
        const int atlas = font->atlasSize();
        for (uint32_t cp : cps) {
            const eng::Glyph& g = font->glyph(cp, size);
            const auto& cover = font->atlasPixels();
            if (!g.empty) {
                // Turns atlas fractions into texels; rounding keeps a small float error from
                // selecting the texel before.
                const int gx = int(std::lround(g.uvMin.x * atlas));
                const int gy = int(std::lround(g.uvMin.y * atlas));
                for (int y = 0; y < int(g.size.y); ++y)
                    for (int x = 0; x < int(g.size.x); ++x) {
                        const float a = cover[size_t(gy + y) * size_t(atlas) + size_t(gx + x)] / 255.f;
                        if (a <= 0) continue;
                        // Glyph rows count up from the bitmap's bottom; picture rows down from the top.
                        const int px = int(std::floor(pen + g.offset.x)) + x;
                        const int py = int(std::floor(baseline - g.offset.y)) - 1 - y;
                        // Parts of a glyph that fall outside the picture are dropped.
                        if (px < 0 || py < 0 || px >= w || py >= h) continue;
                        // Blends by coverage: 0.5 gives a colour halfway between the background
                        // and the text.
                        const eng::Color c = out->pixel(px, py);
                        out->setPixel(px, py, {c.r + (TextColor.r - c.r) * a, c.g + (TextColor.g - c.g) * a,
                                               c.b + (TextColor.b - c.b) * a, 1});
                    }
            }
            // Empty glyphs move the pen too, which keeps their gap.
            pen += font->advance(cp, float(size));
        }
    }
    return out;
}

}  // namespace game
