// Seedable random numbers: ranges and repeatability.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/random.h"

TEST(Random, IntegerRangeIsHalfOpenAndCoversEveryValue) {
    eng::Random::seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = eng::Random::range(1, 10);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 10);
        seen.insert(v);
    }
    // The half-open range leaves nine values, 1 to 9. With 2000 draws, missing one of them is out
    // of the question for an even generator, and the fixed seed makes every run draw alike.
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(eng::Random::range(5, 5), 5) << "an empty range gives its lower end";
    EXPECT_EQ(eng::Random::range(5, 2), 5);
}

TEST(Random, FloatRangeIsClosedAndTheSeedRepeatsTheSequence) {
    eng::Random::seed(42);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) {
        const float v = eng::Random::range(0.3f, 0.45f);
        ASSERT_GE(v, 0.3f);
        ASSERT_LE(v, 0.45f);
        first.push_back(v);
    }
    eng::Random::seed(42);
    // Exact float equality is meant: the same seed and the same call must give identical values.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(eng::Random::range(0.3f, 0.45f), first[size_t(i)]);
}
