/*
 * Basic operations on mono sample buffers: adding one into another, scaling to a peak, fading the
 * ends and measuring level. Nothing is kept between calls.
 */
#include "content/sound_synth.h"

#include <algorithm>

namespace content {

void Synth::mixInto(Buffer& dst, const Buffer& src, size_t at, float gain) {
    if (at >= dst.size()) return;
    // The check above keeps this subtraction from wrapping: 100 samples at 950 into 1000 leave
    // room for 50.
    const size_t n = std::min(src.size(), dst.size() - at);
    // Two different buffers: telling the compiler so lets it vectorise the loop.
    float* __restrict d = dst.data() + at;
    const float* __restrict s = src.data();
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep
#endif
    for (size_t i = 0; i < n; ++i)
        d[i] += s[i] * gain;
}

void Synth::normalise(Buffer& b, float target) {
    const float p = peak(b);
    // Silence has no peak to divide by, so it stays as it is.
    if (p <= 0) return;
    const float g = target / p;
    for (float& v : b)
        v *= g;
}

void Synth::fadeEdges(Buffer& b, int rate, float in, float out) {
    const size_t ni = std::min(b.size(), size_t(in * rate));
    const size_t no = std::min(b.size(), size_t(out * rate));
    for (size_t i = 0; i < ni; ++i)
        b[i] *= float(i) / float(ni);
    for (size_t i = 0; i < no; ++i)
        b[b.size() - 1 - i] *= float(i) / float(no);
}

float Synth::rms(const Buffer& b) {
    if (b.empty()) return 0;
    // Double keeps small squares from vanishing in a long sum.
    double s = 0;
    for (float v : b)
        s += double(v) * v;
    return float(std::sqrt(s / double(b.size())));
}

float Synth::peak(const Buffer& b) {
    float p = 0;
    for (float v : b)
        p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace content
