#include "platform/render/quality.h"

#include <array>

#include "platform/core/log.h"

namespace eng {
namespace {

// Low levels buy speed on slow machines by dropping lamps and shadows first, then
// resolution, per-pixel light and the sky-coloured fog, and by drawing less far and less
// dressing (MeshRenderer::minQuality); particle density only drops below "Medium" so effects
// read the same on most machines. Fields: name, shadows, shadow texels, shadow metres,
// anti-aliasing, render scale, particles, shadow taps, lamps, clouds, gloss, per-pixel
// light, sky fog, ground variation, draw distance.
const std::array<QualityLevel, 7> kLevels{{
    {"Lowest", false, 0, 0, 0, 0.5f, 0.25f, 0, 0, 0, false, false, false, false, 0.6f},
    {"Very Low", false, 0, 0, 0, 0.7f, 0.35f, 0, 0, 0, false, true, false, true, 0.75f},
    {"Low", true, 512, 30, 0, 0.85f, 0.5f, 1, 0, 1, true, true, true, true, 0.9f},
    {"Medium", true, 1024, 50, 0, 1.0f, 1.0f, 1, 0, 1, true, true, true, true, 1},
    {"High", true, 2048, 80, 2, 1.0f, 1.0f, 4, 2, 1, true, true, true, true, 1},
    {"Very High", true, 2048, 120, 4, 1.0f, 1.0f, 9, 4, 1, true, true, true, true, 1},
    {"Highest", true, 4096, 150, 8, 1.0f, 1.0f, 9, 8, 1, true, true, true, true, 1},
}};

int gCurrent = Quality::kDefault;
uint32_t gVersion = 0;

}  // namespace

const std::vector<std::string>& Quality::names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> v;
        for (auto& l : kLevels)
            v.push_back(l.name);
        return v;
    }();
    return n;
}

int Quality::count() {
    return int(kLevels.size());
}
int Quality::current() {
    return gCurrent;
}

bool Quality::apply(int index) {
    if (index < 0 || index >= count()) {
        log::warn("quality level {} does not exist (0..{}); keeping \"{}\"", index, count() - 1,
                  kLevels[size_t(gCurrent)].name);
        return false;
    }
    gCurrent = index;
    ++gVersion;
    return true;
}

const QualityLevel& Quality::settings() {
    return kLevels[size_t(gCurrent)];
}
const QualityLevel& Quality::settings(int index) {
    return kLevels[size_t(index < 0 ? 0 : (index >= count() ? count() - 1 : index))];
}
uint32_t Quality::version() {
    return gVersion;
}

}  // namespace eng
