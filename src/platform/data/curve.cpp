/*
 * Evaluates keyed curves and derives their tangents. The lookup is a binary search, so keys must
 * be sorted by time.
 */
#include "platform/data/curve.h"

#include <algorithm>

namespace eng {

Curve Curve::linear(float t0, float v0, float t1, float v1) {
    const float s = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return Curve({{t0, v0, s, s}, {t1, v1, s, s}});
}

void Curve::smoothTangents() {
    const size_t n = keys_.size();
    for (size_t i = 0; i < n; ++i) {
        // An end key stands in for its missing neighbour, giving a one-sided slope; a lone key
        // gets 0.
        const CurveKey& a = keys_[i == 0 ? 0 : i - 1];
        const CurveKey& b = keys_[i + 1 < n ? i + 1 : n - 1];
        const float dt = b.time - a.time;
        const float s = dt > 0 ? (b.value - a.value) / dt : 0;
        keys_[i].inTangent = keys_[i].outTangent = s;
    }
}

float Curve::evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const CurveKey& k) { return x < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float u = (t - a.time) / dt;
    const float u2 = u * u, u3 = u2 * u;
    // Tangents are value per unit of time, hence the factor dt below. Keys (0, 0) and (2, 4) with
    // slope 2 at t = 1 give u = 0.5 and 0.5 + 2 - 0.5 = 2.
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2,
                h11 = u3 - u2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace eng
