/*
 * Parses the command line, then either prints the parser's message and returns its exit code, or
 * runs the game and returns the game's.
 */
#include "app/game_app.hpp"
#include "app/options.hpp"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = app::parseOptions(args);
    if (parsed.exitCode >= 0) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        std::fputs("\n", parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    return app::runGame(parsed.options);
}
