#pragma once

#include "app/options.hpp"

namespace app {

// Runs the game in a window or headless; returns the process exit code.
int runGame(const Options& options);

} // namespace app
