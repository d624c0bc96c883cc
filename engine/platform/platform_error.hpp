#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A platform service could not do its job (a data folder that cannot be made or used, ...).
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace engine
