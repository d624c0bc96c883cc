#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
};

struct ParseResult {
    Options options;
    int exitCode = -1;   // >= 0: stop now with this code (help, or a bad option)
    std::string message; // what to print before stopping
};

ParseResult parseOptions(const std::vector<std::string>& args);

} // namespace app
