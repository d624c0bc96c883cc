/*
 * Draws integers and floats from one Mersenne Twister shared by the process. The public methods
 * take gMutex; the helpers do not, so they must be called with it held.
 */
#include "engine/platform/random.hpp"

#include <mutex>
#include <random>

namespace engine {

namespace {

std::mutex gMutex;

std::mt19937_64& engineInstance() {
    static std::mt19937_64 engine{[] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) | device();
    }()};
    return engine;
}

// 53 bits over 2^53 - 1 reach both 0 and 1.
double unitInclusive() {
    return static_cast<double>(engineInstance()() >> 11) / 9007199254740991.0;
}

} // namespace

void Random::seed(std::uint64_t seed) {
    std::lock_guard lock(gMutex);
    engineInstance().seed(seed);
}

int Random::rangeInt(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widening before the subtraction avoids int overflow: INT_MIN to INT_MAX gives a span of 2^32
    // - 1.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Rejection keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::lock_guard lock(gMutex);
    std::uint64_t bits;
    do {
        // The limit is a multiple of span. For span 10, UINT64_MAX % 10 is 5, so the few draws at
        // or above UINT64_MAX - 5 are thrown away.
        bits = engineInstance()();
    } while (bits >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(bits % span));
}

float Random::rangeFloat(float min, float maxInclusive) {
    std::lock_guard lock(gMutex);
    double t = unitInclusive();
    return static_cast<float>(min + (static_cast<double>(maxInclusive) - min) * t);
}

float Random::value() {
    std::lock_guard lock(gMutex);
    return static_cast<float>(unitInclusive());
}

} // namespace engine
