// Closing the game's window: the quit event the window manager sends ends the game, which leaves all
// its progress in the player database. The window is SDL's dummy one, so no display is needed.
#include "app/game_app.hpp"
#include "engine/render/renderer.hpp"

#include <SDL.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(WindowQuit, TheQuitEventEndsTheGameWithItsProgressStored) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (!engine::Renderer::createWindow()) GTEST_SKIP() << "no dummy video driver";
    const fs::path dir = fs::temp_directory_path() / ("carfactory-quit-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path running = dir / "running.json";
    std::ofstream(dir / "script.txt") << "wait 6\ndump " << running.string() << "\n";

    app::Options options;
    options.seed = 7;
    options.seconds = 60; // a cap, should the quit go unheard
    options.dataDir = (dir / "data").string();
    options.scriptFile = (dir / "script.txt").string();
    options.dumpStateFile = (dir / "exit.json").string();
    std::atomic<bool> sent{false};
    // The window manager's quit, once the game has played for a while.
    std::thread windowManager([&] {
        for (int i = 0; i < 1200 && !fs::exists(running); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        sent = SDL_PushEvent(&quit) == 1;
    });
    const int code = app::runGame(options);
    windowManager.join();
    ASSERT_TRUE(sent);
    EXPECT_EQ(code, 0);

    const auto atExit = nlohmann::json::parse(std::ifstream(dir / "exit.json"));
    EXPECT_LT(atExit["engine"]["time"].get<double>(), 30.0) << "ended by the quit, not the cap";
    EXPECT_FALSE(fs::exists(dir / "data" / "metrics.bytes-wal")) << "the player database was closed";
    SQLite::Database db((dir / "data" / "metrics.bytes").string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT number FROM Variables WHERE name = 'money'").getInt64(),
              atExit["player"]["money"].get<std::int64_t>());
    EXPECT_FALSE(
        db.execAndGet("SELECT text FROM Variables WHERE name = 'factory_save_data'").getString().empty());
    fs::remove_all(dir);
}
