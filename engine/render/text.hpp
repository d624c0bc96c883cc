#pragma once

#include <cstddef>

namespace engine {

// Counters of the renderer's rasterised-run cache.
struct TextCacheStats {
    std::size_t hits = 0;
    std::size_t renders = 0; // runs rasterised
    std::size_t entries = 0;
    std::size_t bytes = 0;
};

} // namespace engine
