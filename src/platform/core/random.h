#pragma once
// Seedable uniform random numbers for the game. One process-wide generator (seeded by
// --seed), so a headless run with a seed repeats exactly. Main thread only.
#include <cstdint>

namespace eng {

class Random {
  public:
    static void seed(uint64_t seed);
    static uint64_t currentSeed();
    /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the
    /// range is empty.
    static int range(int minInclusive, int maxExclusive);
    /// Uniform float in [minInclusive, maxInclusive].
    static float range(float minInclusive, float maxInclusive);
    /// Uniform float in [0, 1].
    static float value();

  private:
    static uint64_t next();
};

}  // namespace eng
