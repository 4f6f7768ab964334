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
// The surface shaders are compiled in variants (SurfaceVariant): LAMPS (point and spot
// lights, an unrolled loop: a counted loop costs several times more on the software
// rasteriser), TAPS (shadow-map lookups per pixel: 0 none, 1, 4 or 9 for softer edges), and
// one switch per feature a material or a quality level may leave out (texture, lighting,
// gloss, ground variation, dissolve, the fog's form, lighting per vertex instead of per
// pixel), so a surface pays only for what it shows.
#include <string>

namespace eng::shaders {

struct SurfaceVariant {
    int lamps = 0;        ///< 0..8
    int taps = 0;         ///< 0, 1, 4 or 9
    int texture = 0;      ///< samples the main texture
    int lit = 1;          ///< 0: colour x texture + emission
    int gloss = 0;        ///< sun highlight and sky reflection
    int variation = 0;    ///< large-scale ground patches
    int cutoff = 0;       ///< the dissolve
    int fog = 0;          ///< 0 none, 1 towards the horizon colour, 2 towards the sky's colour there
    int vertexLight = 0;  ///< ambient and sun per vertex, no shadows or lamps (the lowest level)
    int instanced = 0;    ///< poses from the per-instance attribute (locations 3-6), not uModel
    /// A small number naming the variant (the programs' cache key).
    int key() const {
        return lamps | taps << 4 | texture << 8 | lit << 9 | gloss << 10 | variation << 11 |
               cutoff << 12 | fog << 13 | vertexLight << 15 | instanced << 16;
    }
};

/// The surface vertex and fragment shaders of a variant, defines in front.
std::string surfaceVs(const SurfaceVariant& v);
std::string surfaceFs(const SurfaceVariant& v);
extern const char* const kShadowVs;
/// The shadow pass's vertex shader for instanced draws (poses per instance).
extern const char* const kShadowInstancedVs;
extern const char* const kShadowFs;
extern const char* const kColorVs;
extern const char* const kColorFs;
extern const char* const kSkyVs;
std::string skyFs();
/// Draws the scene target over the window (with kSkyVs's full-screen triangle).
extern const char* const kPresentFs;

}  // namespace eng::shaders
