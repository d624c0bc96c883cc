#pragma once

#include <cstdint>

namespace engine {

// The game's one random source. Seeded from the system at start; seed() makes runs repeatable,
// and the mapping from raw bits to values is our own, so a seed gives the same values everywhere.
class Random {
public:
    static void seed(std::uint64_t seed);
    // An integer in [min, maxExclusive); min when maxExclusive <= min.
    static int rangeInt(int min, int maxExclusive);
    // A float in [min, maxInclusive].
    static float rangeFloat(float min, float maxInclusive);
    // A float in [0, 1].
    static float value();
};

} // namespace engine
