#pragma once
// Procedural textures of our own content. Each is tileable where a road or field repeats
// it. Scenes reach them through inline texture specs, e.g.
//   {"procedural": "asphalt", "size": 256, "seed": 3}
//   {"procedural": "kerb", "size": 64, "stripes": 2, "colorA": [0.8, 0.1, 0.1], "colorB": [1, 1,
//   1]}
//   {"procedural": "chequered", "size": 128, "squares": 8}
//   {"procedural": "grass", "size": 256}
//   {"procedural": "sky", "size": 128, "top": [...], "horizon": [...]}
//   {"procedural": "crowd", "size": 128, "seed": 1}
//   {"procedural": "road", "size": 256, "seed": 3, "shade": 0.24, "edgeInset": 0.03,
//    "lineWidth": 0.025, "dash": 0.375, "edgeColor": [...], "centreColor": [...]}
//   {"procedural": "chevrons", "size": 128, "colorA": [1, 0.78, 0.05], "colorB": [...]}
//   {"procedural": "roundedRect", "size": 64, "radius": 20, "outline": 0, "fill": [1, 1, 1],
//    "outlineColor": [1, 1, 1, 0.4], "shade": 0.2}
#include <cstdint>
#include <memory>

#include "platform/render/texture.h"

namespace content {

using eng::Color;
using eng::Texture;

/// Dark grey grain with lighter stones; tileable.
std::shared_ptr<Texture> asphalt(int size, uint32_t seed = 1);
/// Stripes across v (the road's length): `stripes` pairs of colours per texture.
std::shared_ptr<Texture> kerbStripes(int size, int stripes, Color a, Color b);
/// A chequer of `squares` × `squares` (a finish line).
std::shared_ptr<Texture> chequered(int size, int squares, Color a = {0.05f, 0.05f, 0.05f, 1},
                                   Color b = {1, 1, 1, 1});
/// Green with darker and yellower patches and blades of grain; tileable.
std::shared_ptr<Texture> grass(int size, uint32_t seed = 1);
/// An interface shape: a rounded square `size` pixels wide, corners of `radius` pixels, an
/// optional `outline` ring, a top-to-bottom `shade`; transparent outside. Drawn sliced
/// (Image.border = radius) it makes panels and buttons of any size.
std::shared_ptr<Texture> roundedRect(int size, float radius, float outline, Color fill,
                                     Color outlineColor, float shade);
/// Spectators on their seats, four rows of eight in bright shirts (a grandstand's tiers).
std::shared_ptr<Texture> crowd(int size, uint32_t seed = 1);
/// A road surface with its paint, for meshes whose u runs across the road from 0 to 1 and v
/// along it: asphalt (or concrete, by `shade`) with patches, grain, light stones and darker
/// tyre tracks, a solid line inside each edge and a dashed centre line. The picture is
/// `width` pixels across and twice that along; it tiles along v, where a `dash` share of
/// each tile (from v = 0) carries the centre line (0: no dashes, 1: a solid line).
struct RoadMarkings {
    int width = 256;
    uint32_t seed = 1;
    float shade = 0.24f;       ///< the surface's mean grey
    float edgeInset = 0.03f;   ///< share of the width between the edge and its line
    float lineWidth = 0.025f;  ///< share of the width a line covers
    float dash = 0.375f;
    Color edgeColor{0.93f, 0.93f, 0.9f, 1};
    Color centreColor{0.93f, 0.93f, 0.9f, 1};
};
std::shared_ptr<Texture> roadMarkings(const RoadMarkings& m);
/// Chevrons pointing towards +v (up a ramp), one per picture, `a` on `b`, edges smoothed.
std::shared_ptr<Texture> chevrons(int size, Color a, Color b);
/// A vertical gradient from `top` (row 0) to `horizon` (last row).
std::shared_ptr<Texture> sky(int size, Color top, Color horizon);

}  // namespace content
