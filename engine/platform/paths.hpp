#pragma once

#include <string>

namespace engine {

// The two folders the game reads and writes. Paths come without a trailing slash.
class Paths {
public:
    // Where the player's files live: the --data-dir override, else $XDG_DATA_HOME/carfactory,
    // else $HOME/.local/share/carfactory. Made on first use; throws PlatformError naming the
    // folder when it cannot be made, read or written.
    static std::string persistentDataPath();
    // Empty clears the override.
    static void setPersistentDataPathOverride(const std::string& path);

    // The read-only built data: the override, else $CF_DATA_DIR, else <program folder>/../share.
    static std::string applicationDataPath();
    // Empty clears the override.
    static void setApplicationDataPathOverride(const std::string& path);
};

} // namespace engine
