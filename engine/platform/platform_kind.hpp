#pragma once

#include <string_view>

namespace engine {

// The desktop build is the "other" platform: no mobile, console or desktop-store branch applies.
inline std::string_view platformKind() {
    return "other";
}

} // namespace engine
