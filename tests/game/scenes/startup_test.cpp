// The game's start from the launch scene to the first factory scene, on a fresh and on a used data folder.
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/paths.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"
#include "game/scenes/game_scenes.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Starts the game in a temporary data folder and checks which scenes it passes through and what it
// leaves in the player database. startGame() ticks a world from the launch scene to a stub floor,
// and count() then opens metrics.bytes over a connection of its own. The running game keeps that
// file locked, so the tests put the world in an inner block and query the file after the block has
// ended. Tests that start twice rely on both worlds using the same folder.
struct StartupTest : cftest::DataFolderTest {
    StartupTest() : DataFolderTest(tempDataDir("carfactory-startup")) {}

    // Runs the game from its first scene until a factory floor is shown; returns the ticks it took.
    int startGame(engine::World& world) {
        registerGameScenes(world);
        // A stub floor with a single object, which keeps the real factory out of these tests.
        world.scenes().registerScene("Factory2", [&world](engine::Scene&) { world.createObject("Floor"); });
        world.scenes().loadScene(kLaunchScene);
        for (int tick = 1; tick <= 600; ++tick) {
            world.tick();
            auto* active = world.scenes().activeScene();
            // Being active isn't enough, as LoadingScene can still be loaded beside the factory;
            // the start counts as finished once it is gone.
            if (active && active->name() == "Factory2" && !world.scenes().getScene("LoadingScene"))
                return tick;
        }
        // Ticks are counted from 1, so callers can tell success from this timeout with a plain
        // check for more than 0.
        return -1;
    }

    // Returns the first column of the first row as an int, so it serves for MAX(id) as well as for
    // counts. The connection closes on return and throws if the file can't be read.
    int count(const std::string& sql) {
        SQLite::Database db((dir / "metrics.bytes").string());
        return db.execAndGet(sql).getInt();
    }
};

} // namespace

TEST_F(StartupTest, FreshFolderCreatesThePlayerDatabaseAndReachesTheFactory) {
    // Created before the world so that it catches the lines logged during start-up.
    engine::LogCapture log;
    {
        engine::World world;
        ASSERT_GT(startGame(world), 0);
        ASSERT_NE(G::O, nullptr);
        EXPECT_EQ(G::O->getFactoryNumber(), 0);
        EXPECT_EQ(G::O->getGamePostfix(), "");
        EXPECT_NE(world.find("Global"), nullptr); // the global object survived the scene changes
        EXPECT_EQ(world.find("DatabaseImporter"), nullptr);
    }
    // The global object goes with its world, so G::O can be used only while a world is alive.
    EXPECT_EQ(G::O, nullptr);
    for (const char* line : {"metrics.bytes NOT FOUND", "data.db NOT FOUND", "SETTINGS APPLIED"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables"), 670);
    for (const char* table : {"workshops", "buildings", "completed_quests", "statistics", "stat_prizes",
                              "entrance_gates", "opened_zones", "factories", "challenges", "challenges_best"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='") +
                        table + "'"),
                  1)
            << table;
}

TEST_F(StartupTest, SecondStartReusesTheDatabaseAndKeepsWrites) {
    {
        engine::World world;
        ASSERT_GT(startGame(world), 0);
        G::O->Metrics->SetVariable("money", 12345);
        world.tick(); // the tick's writes are committed at its end
    }
    // Begins after the first start, so the lines checked below can come only from the second.
    engine::LogCapture log;
    int ids = count("SELECT MAX(id) FROM Variables");
    {
        engine::World world;
        ASSERT_GT(startGame(world), 0);
        EXPECT_EQ(static_cast<int>(G::O->Metrics->GetVariable("money").number), 12345);
    }
    EXPECT_TRUE(log.contains("metrics.bytes FOUND"));
    EXPECT_FALSE(log.contains("Upgraded"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables"), 670);
    // The row count alone would miss rows that were deleted and added again under higher ids.
    EXPECT_EQ(count("SELECT MAX(id) FROM Variables"), ids);
}

TEST_F(StartupTest, TheRunningGameKeepsItsDatabaseToItself) {
    {
        engine::World world;
        ASSERT_GT(startGame(world), 0);
        // What a second game started on the same folder meets: the file is locked.
        try {
            count("SELECT COUNT(*) FROM Variables");
            ADD_FAILURE() << "read while the game runs";
        } catch (const SQLite::Exception& e) {
            // The low byte holds SQLite's primary code. An extended one such as
            // SQLITE_BUSY_RECOVERY, 261, is reduced to 5, which is SQLITE_BUSY.
            EXPECT_EQ(e.getErrorCode() & 0xff, SQLITE_BUSY) << e.what();
        }
    }
    // Works again because the world, and with it the lock, is gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables"), 670);
}

TEST_F(StartupTest, StoredFactoryIdChoosesTheSecondFactory) {
    {
        engine::World world;
        ASSERT_GT(startGame(world), 0);
        G::O->Metrics->SetVariable("factory_id", 2);
        // Commits the new factory_id before the world is destroyed, so that the next start reads
        // it.
        world.tick();
    }
    engine::World world;
    registerGameScenes(world);
    // The stubs create differently named objects, which shows which factory was loaded.
    // startGame() doesn't fit here, since it waits for Factory2.
    world.scenes().registerScene("Factory2", [&world](engine::Scene&) { world.createObject("Floor2"); });
    world.scenes().registerScene("Factory3", [&world](engine::Scene&) { world.createObject("Floor3"); });
    world.scenes().loadScene(kLaunchScene);
    // Through the factory-switch scene, which waits 2 s to switch and 2 s more to load the floor.
    bool switched = false;
    for (int i = 0; i < 600 && !world.find("Floor3"); ++i) {
        world.tick();
        // Remembered across ticks, because the object may be gone by the time the floor appears.
        switched = switched || world.find("Janus") != nullptr;
    }
    EXPECT_TRUE(switched);
    EXPECT_EQ(G::O->getGamePostfix(), "_2");
    EXPECT_NE(world.find("Floor3"), nullptr);
    EXPECT_EQ(world.find("Floor2"), nullptr);
}
