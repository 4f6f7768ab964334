#include "content/texture_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace content {
namespace {

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
float rnd(uint32_t x, uint32_t y, uint32_t seed) {
    return float(hash(x, y, seed) & 0xffffff) / float(0xffffff);
}

// Value noise on a lattice of `cells` per side, wrapped so the texture tiles.
float noise(float u, float v, int cells, uint32_t seed) {
    const float x = u * float(cells), y = v * float(cells);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int i, int j) {
        return rnd(uint32_t((i % cells + cells) % cells), uint32_t((j % cells + cells) % cells),
                   seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

int side(int size) {
    return std::clamp(size, 4, 2048);
}

}  // namespace

std::shared_ptr<Texture> asphalt(int size, uint32_t seed) {
    const int n = side(size);
    auto t = std::make_shared<Texture>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = float(x) / float(n), v = float(y) / float(n);
            float g = 0.24f + 0.05f * noise(u, v, 8, seed) + 0.04f * noise(u, v, 32, seed + 1);
            const float grain = rnd(uint32_t(x), uint32_t(y), seed + 2);
            if (grain > 0.93f)
                g += 0.12f * (grain - 0.93f) / 0.07f;
            else
                g -= 0.03f * grain;
            t->setPixel(x, y, {g, g, g * 1.03f, 1});
        }
    t->name = "asphalt";
    return t;
}

std::shared_ptr<Texture> kerbStripes(int size, int stripes, Color a, Color b) {
    const int n = side(size);
    const int s = std::max(1, stripes);
    auto t = std::make_shared<Texture>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            t->setPixel(x, y, ((y * s * 2) / n) % 2 == 0 ? a : b);
    t->name = "kerb";
    return t;
}

std::shared_ptr<Texture> chequered(int size, int squares, Color a, Color b) {
    const int n = side(size);
    const int q = std::clamp(squares, 1, n);
    auto t = std::make_shared<Texture>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            t->setPixel(x, y, ((x * q / n) + (y * q / n)) % 2 == 0 ? a : b);
    t->filter = eng::TextureFilter::Nearest;
    t->name = "chequered";
    return t;
}

std::shared_ptr<Texture> grass(int size, uint32_t seed) {
    const int n = side(size);
    auto t = std::make_shared<Texture>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = float(x) / float(n), v = float(y) / float(n);
            const float patch = noise(u, v, 4, seed);
            const float fine = noise(u, v, 64, seed + 7);
            const float blade = rnd(uint32_t(x), uint32_t(y), seed + 3);
            const float g = 0.32f + 0.12f * patch + 0.08f * fine + 0.06f * blade;
            t->setPixel(x, y, {0.16f + 0.12f * patch, g, 0.08f + 0.04f * fine, 1});
        }
    t->name = "grass";
    return t;
}

std::shared_ptr<Texture> sky(int size, Color top, Color horizon) {
    const int n = side(size);
    auto t = std::make_shared<Texture>(1, n);
    for (int y = 0; y < n; ++y) {
        const float k = std::pow(float(y) / float(n - 1), 1.5f);
        t->setPixel(0, y,
                    {eng::lerp(top.r, horizon.r, k), eng::lerp(top.g, horizon.g, k),
                     eng::lerp(top.b, horizon.b, k), 1});
    }
    t->wrap = eng::TextureWrap::Clamp;
    t->name = "sky";
    return t;
}

}  // namespace content

namespace content {

std::shared_ptr<Texture> roundedRect(int size, float radius, float outline, Color fill,
                                     Color outlineColor, float shade) {
    const int n = std::clamp(size, 8, 512);
    auto t = std::make_shared<Texture>(n, n, Color{0, 0, 0, 0});
    t->wrap = eng::TextureWrap::Clamp;
    t->mipmaps = false;
    const float half = float(n) * 0.5f;
    const float r = std::clamp(radius, 0.f, half);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Signed distance to the rounded square's edge (negative inside), per pixel
            // centre; one pixel of smoothing gives clean edges at any scale.
            const float px = std::abs(float(x) + 0.5f - half) - (half - r);
            const float py = std::abs(float(y) + 0.5f - half) - (half - r);
            const float outside = std::sqrt(std::max(px, 0.f) * std::max(px, 0.f) +
                                            std::max(py, 0.f) * std::max(py, 0.f));
            const float d = outside + std::min(std::max(px, py), 0.f) - r;
            const float cover = std::clamp(0.5f - d, 0.f, 1.f);
            if (cover <= 0) continue;
            // Lighter at the top, darker at the bottom (row 0 is the top).
            const float k = 1.0f + shade * (0.5f - float(y) / float(n - 1));
            Color c{fill.r * k, fill.g * k, fill.b * k, fill.a};
            if (outline > 0) {
                const float o = std::clamp(-d - outline + 0.5f, 0.f, 1.f);  // 1 inside the ring
                c = {outlineColor.r + (c.r - outlineColor.r) * o,
                     outlineColor.g + (c.g - outlineColor.g) * o,
                     outlineColor.b + (c.b - outlineColor.b) * o,
                     outlineColor.a + (c.a - outlineColor.a) * o};
            }
            c.r = std::clamp(c.r, 0.f, 1.f), c.g = std::clamp(c.g, 0.f, 1.f),
            c.b = std::clamp(c.b, 0.f, 1.f);
            c.a *= cover;
            t->setPixel(x, y, c);
        }
    t->markChanged();
    return t;
}

}  // namespace content

namespace content {

std::shared_ptr<Texture> crowd(int size, uint32_t seed) {
    const int n = side(size);
    auto t = std::make_shared<Texture>(n, n, Color{0.16f, 0.17f, 0.2f, 1});
    static const Color kShirts[] = {{0.9f, 0.2f, 0.15f, 1}, {0.15f, 0.45f, 0.9f, 1},
                                    {1.0f, 0.8f, 0.15f, 1}, {0.95f, 0.95f, 0.92f, 1},
                                    {0.2f, 0.7f, 0.35f, 1}, {0.95f, 0.55f, 0.1f, 1},
                                    {0.55f, 0.25f, 0.7f, 1}, {0.1f, 0.1f, 0.12f, 1}};
    static const Color kSkin[] = {{0.96f, 0.8f, 0.66f, 1}, {0.78f, 0.57f, 0.42f, 1},
                                  {0.5f, 0.34f, 0.24f, 1}, {0.88f, 0.68f, 0.52f, 1}};
    // Four rows of eight spectators; each a shirt with a head above it, jittered so the
    // rows do not read as a grid.
    const int rows = 4, cols = 8;
    const float cw = float(n) / float(cols), rh = float(n) / float(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const uint32_t h = hash(uint32_t(c), uint32_t(r), seed);
            if ((h & 15) == 0) continue;  // an empty seat
            const Color shirt = kShirts[(h >> 4) % 8];
            const Color skin = kSkin[(h >> 8) % 4];
            const float cx = (float(c) + 0.5f) * cw + (rnd(c, r, seed + 1) - 0.5f) * cw * 0.3f;
            const float base = (float(r) + 1) * rh;  // row 0 at the top of the picture
            const float shoulders = base - rh * (0.45f + 0.1f * rnd(c, r, seed + 2));
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                    if (std::abs(fx - cx) < cw * 0.32f && fy > shoulders && fy < base - rh * 0.05f)
                        t->setPixel(x, y, shirt);
                    const float dx = fx - cx, dy = fy - (shoulders - rh * 0.14f);
                    if (dx * dx + dy * dy < (cw * 0.17f) * (cw * 0.17f)) t->setPixel(x, y, skin);
                }
        }
    t->markChanged();
    return t;
}

}  // namespace content

namespace content {
namespace {

// Value noise with its own lattice counts across and along, wrapped both ways.
float noise2(float u, float v, int cx, int cy, uint32_t seed) {
    const float x = u * float(cx), y = v * float(cy);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int i, int j) {
        return rnd(uint32_t((i % cx + cx) % cx), uint32_t((j % cy + cy) % cy), seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// How much of the pixel [x0, x1) lies inside [a, b) (1-D coverage, for clean line edges).
float cover(float x0, float x1, float a, float b) {
    return std::clamp((std::min(x1, b) - std::max(x0, a)) / (x1 - x0), 0.f, 1.f);
}

}  // namespace

std::shared_ptr<Texture> roadMarkings(const RoadMarkings& m) {
    const int w = side(m.width), h = side(m.width * 2);
    auto t = std::make_shared<Texture>(w, h);
    const float edgeA = m.edgeInset, edgeB = m.edgeInset + m.lineWidth;
    // The polished bands along the lanes depend only on the column: each column's four
    // factors are worked out once (the same floats, applied below in the same order).
    constexpr float kTracks[] = {0.2f, 0.38f, 0.62f, 0.8f};
    std::vector<std::array<float, 4>> bands(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        const float u = float(x) / float(w);
        for (size_t k = 0; k < 4; ++k) {
            const float d = (u - kTracks[k]) / 0.05f;
            bands[size_t(x)][k] = 1.0f - 0.07f * std::exp(-d * d);
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / float(w), v = float(y) / float(h);
            const float u0 = u, u1 = float(x + 1) / float(w);
            // Asphalt (or concrete): two scales of patches, fine grain, a few light stones,
            // and the darker, smoother bands the tyres polish along each lane.
            float g = m.shade * (1.0f + 0.2f * (noise2(u, v, 6, 12, m.seed) - 0.5f) +
                                 0.16f * (noise2(u, v, 24, 48, m.seed + 1) - 0.5f));
            const float grain = rnd(uint32_t(x), uint32_t(y), m.seed + 2);
            g *= grain > 0.94f ? 1.0f + 0.5f * (grain - 0.94f) / 0.06f : 1.0f - 0.12f * grain;
            for (float band : bands[size_t(x)])
                g *= band;
            Color c{g, g, g * 1.03f, 1};
            // Paint: a solid line inside each edge, dashes along the middle. The paint is worn
            // a little where the noise says so.
            float paint = cover(u0, u1, edgeA, edgeB) + cover(u0, u1, 1 - edgeB, 1 - edgeA);
            Color ink = m.edgeColor;
            const float half = m.lineWidth * 0.5f;
            // Row 0 is the far end of the tile (v = 1 in the mesh): dashes start at v = 0.
            const float along = 1.0f - (float(y) + 0.5f) / float(h);
            if (m.dash > 0 && along < m.dash) {
                const float c2 = cover(u0, u1, 0.5f - half, 0.5f + half);
                if (c2 > 0) ink = m.centreColor;
                paint += c2;
            }
            paint = std::min(paint, 1.0f) * (0.8f + 0.2f * noise2(u, v, 32, 64, m.seed + 3));
            c = {c.r + (ink.r - c.r) * paint, c.g + (ink.g - c.g) * paint,
                 c.b + (ink.b - c.b) * paint, 1};
            t->setPixel(x, y, c);
        }
    t->name = "road";
    return t;
}

std::shared_ptr<Texture> chevrons(int size, Color a, Color b) {
    const int n = side(size);
    auto t = std::make_shared<Texture>(n, n);
    constexpr int kSub = 4;  // samples per pixel side: smooth slanted edges
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float share = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const float u = (float(x) + (float(sx) + 0.5f) / kSub) / float(n);
                    // Row 0 is the top of the picture, v = 1 on the mesh.
                    const float v = 1.0f - (float(y) + (float(sy) + 0.5f) / kSub) / float(n);
                    const float phase = v + std::abs(u - 0.5f);
                    share += phase - std::floor(phase) < 0.5f ? 1.0f : 0.0f;
                }
            share /= kSub * kSub;
            t->setPixel(x, y,
                        {b.r + (a.r - b.r) * share, b.g + (a.g - b.g) * share,
                         b.b + (a.b - b.b) * share, 1});
        }
    t->name = "chevrons";
    return t;
}

}  // namespace content
