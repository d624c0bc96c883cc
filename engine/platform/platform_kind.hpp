#pragma once

#include <string>

namespace engine {

// The platform the game runs as: "android", "ios" or "other". The desktop build is "other": no
// mobile, console or desktop-store branch applies. Tests stand in for another platform.
std::string platformKind();
// Empty restores the build's own platform.
void setPlatformKindOverride(const std::string& kind);

} // namespace engine
