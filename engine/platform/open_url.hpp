#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Opens an http, https or mailto address in the desktop's handler without waiting for it.
// Returns false (with a warning in the log) for an empty or refused address or a failed launch.
bool openUrl(const std::string& url);

// True for an address openUrl accepts: scheme http, https or mailto, no spaces or control characters.
bool isOpenableUrl(const std::string& url);

// The argument vector openUrl starts: {"xdg-open", url}. No shell ever sees the address.
std::vector<std::string> openUrlCommand(const std::string& url);

// Replaces the launch (tests); an empty function restores it. Refused addresses never reach it.
void setUrlOpener(std::function<void(const std::string&)> opener);

} // namespace engine
