#include "platform/core/random.h"

namespace eng {
namespace {
// xoshiro256** seeded through splitmix64: fast, good statistics, identical on every
// platform (std::uniform_*_distribution is not).
uint64_t g_seed = 0x5eed;
uint64_t g_s[4];
bool g_init = false;

uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::seed(uint64_t seed) {
    g_seed = seed;
    uint64_t x = seed;
    for (auto& s : g_s)
        s = splitmix(x);
    g_init = true;
}

uint64_t Random::currentSeed() {
    return g_seed;
}

uint64_t Random::next() {
    if (!g_init) seed(g_seed);
    const uint64_t result = rotl(g_s[1] * 5, 7) * 9;
    const uint64_t t = g_s[1] << 17;
    g_s[2] ^= g_s[0];
    g_s[3] ^= g_s[1];
    g_s[1] ^= g_s[2];
    g_s[0] ^= g_s[3];
    g_s[2] ^= t;
    g_s[3] = rotl(g_s[3], 45);
    return result;
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    // Rejection sampling removes the modulo bias.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do
        r = next();
    while (r >= limit);
    return int(int64_t(lo) + int64_t(r % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 so that both ends are reachable.
    return float(next() >> 40) / float((1u << 24) - 1);
}

float Random::range(float lo, float hi) {
    return lo + (hi - lo) * value();
}

}  // namespace eng
