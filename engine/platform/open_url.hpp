#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Opens an http, https or mailto address, or a file of the game's own installed data, in the
// desktop's handler without waiting for it. Returns false (with a warning in the log) for an empty
// or refused address or a failed launch.
bool openUrl(const std::string& url);

// True for an address openUrl accepts: scheme http, https or mailto, or a file: address of an
// existing file inside Paths::applicationDataPath(); no spaces or control characters. Every other
// local address is refused.
bool isOpenableUrl(const std::string& url);

// The file: address of a file of the game's installed data, by its path below the data folder,
// percent-encoded (spaces and non-ASCII names included).
std::string dataFileUrl(const std::string& relativePath);

// The argument vector openUrl starts: {"xdg-open", url}. No shell ever sees the address.
std::vector<std::string> openUrlCommand(const std::string& url);

// Replaces the launch (tests); an empty function restores it. Refused addresses never reach it.
void setUrlOpener(std::function<void(const std::string&)> opener);

} // namespace engine
