/*
 * Hands out the CF_APP_VERSION text, fixed when the program is built.
 */
#include "engine/platform/app_version.hpp"

namespace engine {

std::string applicationVersion() {
    return CF_APP_VERSION;
}

} // namespace engine
