#pragma once
// A curve of keys (time, value, in and out tangents) evaluated with cubic Hermite
// segments, clamped outside its first and last key. Scene files write it as
// [[t, v], ...] or [{"t":, "v":, "in":, "out":}, ...]; missing tangents are smooth.
#include <vector>

namespace eng {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class Curve {
  public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {}
    static Curve constant(float v) { return Curve({{0, v, 0, 0}}); }
    static Curve linear(float t0, float v0, float t1, float v1);

    float evaluate(float t) const;
    const std::vector<CurveKey>& keys() const { return keys_; }
    std::vector<CurveKey>& keys() { return keys_; }
    bool empty() const { return keys_.empty(); }
    /// Gives keys without tangents the slope through their neighbours.
    void smoothTangents();
    bool operator==(const Curve&) const = default;

  private:
    std::vector<CurveKey> keys_;
};

inline bool operator==(const CurveKey& a, const CurveKey& b) {
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent &&
           a.outTangent == b.outTangent;
}

}  // namespace eng
