#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::optional<double> seconds; // game seconds to run, then exit
    float timeScale = 1.0f;
    std::optional<std::uint64_t> seed;
    std::string dataDir; // persistent data folder; empty: the default one
    std::string scriptFile;
    std::string dumpStateFile;
    std::string screenshotFile;
    std::string backend; // the backend's base address; empty: no backend, nothing is sent
    // The window's size, or the frame size of headless screenshots; none: the window fits the
    // display, headless frames are 540 x 960.
    std::optional<std::pair<int, int>> size;
};

struct ParseResult {
    Options options;
    int exitCode = -1;   // >= 0: stop now with this code (help, or a bad option)
    std::string message; // what to print before stopping
};

ParseResult parseOptions(const std::vector<std::string>& args);
// "WIDTHxHEIGHT" with each side 100 to 8192; none for anything else.
std::optional<std::pair<int, int>> parseSize(const std::string& text);

} // namespace app
