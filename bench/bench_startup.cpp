// Start-up: from the launch scene to the first tick of the factory scene, on an empty and on a used
// player data folder.
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/paths.hpp"
#include "game/scenes/game_scenes.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process id keeps the folders of two runs at the same time apart.
const fs::path kDir = fs::temp_directory_path() / ("carfactory-bench-startup-" + std::to_string(::getpid()));

void startOnce() {
    engine::World world;
    registerGameScenes(world);
    bool shown = false;
    world.scenes().registerScene("Factory2", [&](engine::Scene&) { shown = true; });
    world.scenes().loadScene(kLaunchScene);
    // Ends only when the Factory2 callback has run; there is no limit on the number of ticks.
    while (!shown)
        world.tick();
    world.tick(); // the factory scene's first frame
}

// Must run before startOnce, so that the player data goes to the scratch folder and not to the
// user's own.
void prepare() {
    engine::setConsoleLogLevel(engine::LogLevel::Warning);
    engine::Paths::setPersistentDataPathOverride(kDir.string());
    engine::Paths::setApplicationDataPathOverride(CF_DATA_OUT);
}

void BM_StartupEmptyFolder(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        // Clearing the folder is kept out of the measured time, which covers only startOnce.
        state.PauseTiming();
        fs::remove_all(kDir);
        fs::create_directories(kDir);
        state.ResumeTiming();
        startOnce();
    }
    fs::remove_all(kDir);
}
BENCHMARK(BM_StartupEmptyFolder)->Unit(benchmark::kMillisecond);

void BM_StartupExistingFolder(benchmark::State& state) {
    prepare();
    fs::remove_all(kDir);
    fs::create_directories(kDir);
    // An untimed first start fills the folder; the timed starts then share it without clearing it
    // in between.
    startOnce();
    for (auto _ : state)
        startOnce();
    fs::remove_all(kDir);
}
BENCHMARK(BM_StartupExistingFolder)->Unit(benchmark::kMillisecond);

} // namespace
