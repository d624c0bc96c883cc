/*
 * Checks that the shared generator repeats its sequence for a given seed and keeps within the
 * requested ranges. Its state is global, so each test seeds it before drawing.
 */
#include "engine/platform/random.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

using namespace engine;

namespace {

// Mixes the three kinds of draw, since they all take from one stream and a change in what one
// consumes would shift the others.
std::vector<double> drawMixed(std::uint64_t seed) {
    Random::seed(seed);
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(Random::rangeInt(-10, 1000));
        out.push_back(Random::rangeFloat(0.0f, 100.0f));
        out.push_back(Random::value());
    }
    return out;
}

} // namespace

TEST(Random, SameSeedSameSequence) {
    EXPECT_EQ(drawMixed(42), drawMixed(42));
    EXPECT_NE(drawMixed(42), drawMixed(43));
}

TEST(Random, ValuesFollowTheGeneratorBits) {
    // Pins the mapping from bits to values, so a seed replays the same on every build.
    Random::seed(12345);
    std::mt19937_64 reference(12345);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Random::rangeInt(0, 1000000), static_cast<int>(reference() % 1000000));
    // The five draws above keep both generators in step. Shifting by 11 leaves 53 bits, and the
    // divisor is 2^53 - 1, so 1.0 itself can come up.
    EXPECT_EQ(Random::value(), static_cast<float>((reference() >> 11) / 9007199254740991.0));
}

TEST(Random, RangesHoldTheirBounds) {
    Random::seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::rangeInt(3, 8);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 8);
        seen.insert(v);
        float f = Random::rangeFloat(-2.5f, 2.5f);
        ASSERT_GE(f, -2.5f);
        ASSERT_LE(f, 2.5f);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    // The lower bound is included and the upper one, 8, is not.
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7}));

    EXPECT_EQ(Random::rangeInt(5, 5), 5);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(Random::rangeInt(5, -3), 5);
    EXPECT_EQ(Random::rangeFloat(2.0f, 2.0f), 2.0f);
    // The widest span neither overflows nor leaves the range.
    for (int i = 0; i < 100; ++i) {
        // The span is 4294967295, more than an int can hold.
        int v = Random::rangeInt(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
    }
}
