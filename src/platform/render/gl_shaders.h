#pragma once
// GLSL sources of the scene passes (private to the GL renderer).
//
// Colour pipeline: material colours and textures are authored in display (sRGB-like)
// values; the surface shader squares them into linear light, lights in linear, fogs towards
// the sky's own colour in that direction, then applies a soft-knee tone curve (identity up
// to 0.7, a smooth shoulder above, so a hot sun or a specular glint rolls off instead of
// clipping) and a square root back to display values. The sky takes the same way, so fogged
// hills melt into the sky behind them.
//
// The surface fragment shader is compiled in variants: LAMPS (point and spot lights, an
// unrolled loop: a counted loop costs several times more on the software rasteriser) and
// TAPS (shadow-map lookups per pixel: 0 none, 1, 4 or 9 for softer edges).
#include <string>

namespace eng::shaders {

extern const char* const kSurfaceVs;
/// The surface fragment shader with its variant defines in front.
std::string surfaceFs(int lamps, int taps);
extern const char* const kShadowVs;
extern const char* const kShadowFs;
extern const char* const kColorVs;
extern const char* const kColorFs;
extern const char* const kSkyVs;
std::string skyFs();
/// Draws the scene target over the window (with kSkyVs's full-screen triangle).
extern const char* const kPresentFs;

}  // namespace eng::shaders
