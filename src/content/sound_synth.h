#pragma once
// Small DSP toolkit for the game's synthesised sounds: a seeded noise source, filters,
// envelopes and buffer helpers. Everything is deterministic (same seed, same samples),
// works on mono float buffers in −1 … 1 and runs on the calling thread.
#include <cmath>
#include <cstdint>
#include <vector>

namespace content {

using Buffer = std::vector<float>;
inline constexpr float kTwoPi = 6.28318530717958647692f;

/// xorshift noise: fast, seedable, the same on every machine.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    /// Uniform in −1 … 1.
    float white() { return float(int32_t(next())) * (1.f / 2147483648.f); }
    /// Uniform in 0 … 1.
    float unit() { return float(next() >> 8) * (1.f / 16777216.f); }

  private:
    uint32_t state_;
};

/// One-pole low-pass; `cutoff` in Hz.
struct OnePole {
    float a = 0, z = 0;
    void set(float cutoff, float rate) { a = 1 - std::exp(-kTwoPi * cutoff / rate); }
    float low(float x) { return z += a * (x - z); }
    float high(float x) { return x - low(x); }
};

/// State-variable filter (Chamberlin): low, band and high outputs in one pass.
struct Svf {
    float f = 0.1f, q = 1, low = 0, band = 0;
    /// `resonance` 0.5 (soft) … 10 (sharp).
    void set(float cutoff, float rate, float resonance) {
        f = 2 * std::sin(3.14159265f * std::fmin(cutoff, rate * 0.2f) / rate);
        q = 1 / resonance;
    }
    void run(float x) {
        low += f * band;
        const float high = x - low - q * band;
        band += f * high;
    }
};

class Synth {
  public:
    static size_t frames(float seconds, int rate) { return size_t(seconds * rate); }
    static Buffer silence(float seconds, int rate) { return Buffer(frames(seconds, rate), 0.f); }
    /// Adds `src` × `gain` into `dst` from sample `at`; what does not fit is dropped.
    static void mixInto(Buffer& dst, const Buffer& src, size_t at, float gain = 1);
    /// Scales so the peak sits at `peak`.
    static void normalise(Buffer& b, float peak);
    /// Soft saturation that never exceeds ±1.
    static float soft(float x) { return std::tanh(x); }
    /// Linear fades at both ends (seconds), against clicks.
    static void fadeEdges(Buffer& b, int rate, float in, float out);
    /// Exponential decay e^(−t/τ).
    static float decay(float t, float tau) { return std::exp(-t / tau); }
    static float midiToHz(float midi) { return 440.f * std::pow(2.f, (midi - 69.f) / 12.f); }
    static float rms(const Buffer& b);
    static float peak(const Buffer& b);
};

}  // namespace content
