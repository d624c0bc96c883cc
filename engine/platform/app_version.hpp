#pragma once

#include <string>

namespace engine {

// The application's version, as the build names it ("1.0.0").
std::string applicationVersion();

} // namespace engine
