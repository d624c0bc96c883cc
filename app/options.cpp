/*
 * Turns the command line into Options, or into a message and exit code when the program should
 * stop. Most values are written straight into Options; the optional ones go through local
 * variables and are copied only if they were given, which keeps "not given" apart from zero.
 */
#include "app/options.hpp"

#include "game/services/http_client.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace app {

std::optional<std::pair<int, int>> parseSize(const std::string& text) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The fourth field is there to catch leftovers: "800x600" fills three fields and passes,
    // "800x600p" fills four and is refused, "800" fills one.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x') return std::nullopt;
    if (w < 100 || h < 100 || w > 8192 || h > 8192) return std::nullopt;
    return std::pair{w, h};
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    CLI::App cli{"Car factory tycoon: found a car company, build a factory floor, sell cars.", "carfactory"};
    cli.add_flag("--headless", o.headless, "Run without a window or sound, ticks back to back");
    double seconds = 0;
    auto* secOpt = cli.add_option("--seconds", seconds, "Run this many seconds of game time, then exit")
                       ->check(CLI::NonNegativeNumber);
    cli.add_option("--time-scale", o.timeScale, "Speed of game time (1 is normal)")
        ->check(CLI::Range(0.0f, 100.0f));
    std::uint64_t seed = 0;
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random source");
    cli.add_option("--data-dir", o.dataDir, "Folder of the player's data");
    cli.add_option("--script", o.scriptFile, "Scripted input, one command a line")->check(CLI::ExistingFile);
    cli.add_option("--dump-state", o.dumpStateFile, "Write the game state as JSON to this file at exit");
    cli.add_option("--screenshot", o.screenshotFile, "Write a PNG of the last frame to this file at exit");
    cli.add_option("--backend", o.backend,
                   "Base address of the backend, ending in \"/\" (https; http only on this machine)")
        ->check([](const std::string& url) {
            // For CLI11 an empty string means the value is accepted; other text becomes the error
            // message.
            auto problem = HTTPClient::hostProblem(url);
            return problem ? "the backend address " + *problem : std::string();
        });

    std::string size;
    auto* sizeOpt =
        cli.add_option("--size", size, "Window size, or the frame size when headless: WIDTHxHEIGHT")
            ->check([](const std::string& text) {
                return parseSize(text) ? std::string() : "the size must be WIDTHxHEIGHT, 100 to 8192 each";
            });

    // CLI11 takes a vector of arguments in reverse order, last one first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        cli.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        r.exitCode = 0;
        r.message = cli.help();
        return r;
    } catch (const CLI::ParseError& e) {
        r.exitCode = 2;
        r.message = std::string("carfactory: ") + e.what() + "\nRun with --help for the options.";
        return r;
    }
    // count() is how often the option appeared, so "--seconds 0" sets a limit of 0 and a missing
    // option sets none.
    if (secOpt->count()) o.seconds = seconds;
    if (seedOpt->count()) o.seed = seed;
    // The check on the option has already accepted this text, so parsing it again gives a value.
    if (sizeOpt->count()) o.size = parseSize(size);
    return r;
}

} // namespace app
