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
/// A vertical gradient from `top` (row 0) to `horizon` (last row).
std::shared_ptr<Texture> sky(int size, Color top, Color horizon);

}  // namespace content
