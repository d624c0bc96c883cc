/*
 * Answers with the override text when one is set and "other" otherwise, with a mutex guarding both
 * sides.
 */
#include "engine/platform/platform_kind.hpp"

#include <mutex>

namespace engine {

namespace {

std::mutex gMutex;
std::string gOverride;

} // namespace

std::string platformKind() {
    std::lock_guard lock(gMutex);
    return gOverride.empty() ? "other" : gOverride;
}

void setPlatformKindOverride(const std::string& kind) {
    std::lock_guard lock(gMutex);
    gOverride = kind;
}

} // namespace engine
