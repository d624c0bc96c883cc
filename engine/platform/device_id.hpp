#pragma once

#include <string>

namespace engine {

// This installation's identifier: 32 lower-case hex digits (128 random bits), made once and
// kept in the file "device_id" of the persistent data folder. Cached per folder.
std::string deviceId();

// The same for a given folder, read from or written to its "device_id" file without caching.
// A missing, empty or malformed file is replaced by a fresh identifier.
std::string loadOrCreateDeviceId(const std::string& folder);

} // namespace engine
