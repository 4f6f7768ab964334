#pragma once
// Graphics quality levels: seven named levels, index 0 ("Lowest") to 6 ("Highest"). Each
// sets the shadow-map resolution, distance and softness, anti-aliasing samples, render
// scale, particle density, the lamps that light surfaces, clouds and gloss. Applying a level takes effect from the next drawn frame; particle
// density changes emission at once (headless too, so particle counts match a window).
// Process-wide; the render facility applies --quality (default "Medium") when an engine is
// built. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct QualityLevel {
    std::string name;
    bool shadows = true;
    int shadowResolution = 1024;  ///< texels along one side of the shadow map
    float shadowDistance = 50;    ///< metres from the camera that cast and receive shadows
    int antiAliasing = 0;         ///< multisample count; 0 = off
    float renderScale = 1;        ///< scene resolution relative to the window's pixels
    float particleDensity = 1;    ///< multiplies emission rates and burst counts
    int shadowTaps = 4;           ///< shadow-map lookups per pixel (1, 4 or 9): softer edges
    int lamps = 2;                ///< point and spot lights that light surfaces (0..8)
    float clouds = 1;             ///< cloud cover drawn in the sky (0: a clear sky)
    bool gloss = true;            ///< glossy paint and glass reflect the sky and the sun
    bool pixelLighting = true;    ///< false: ambient and sun per vertex (no shadows, lamps, gloss)
    bool skyFog = true;           ///< fog takes the sky's colour in each direction (else the horizon's)
    bool groundVariation = true;  ///< large-scale patches on the ground ("_variation")
    float drawDistance = 1;       ///< multiplies the cameras' far plane and fog distances
};

class Quality {
  public:
    static constexpr int kDefault = 3;  ///< "Medium"
    /// "Lowest", "Very Low", "Low", "Medium", "High", "Very High", "Highest".
    static const std::vector<std::string>& names();
    static int count();
    static int current();
    /// Applies a level by index; an index outside 0..count()-1 logs a warning, changes
    /// nothing and returns false.
    static bool apply(int index);
    static const QualityLevel& settings();
    static const QualityLevel& settings(int index);
    /// Increments on every apply, so the renderer knows when to rebuild its targets.
    static uint32_t version();
};

}  // namespace eng
