/*
 * Checks where the two data folders are looked for and in which order the sources win. The
 * persistent folder is created when asked for, while the application folder is only named.
 * Overrides are process-wide and the environment is shared, so each test works under its own
 * temporary folder and the fixture clears the overrides afterwards.
 */
#include "engine/platform/paths.hpp"
#include "engine/platform/platform_error.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
protected:
    // Runs before temp and env are destroyed, so no override is left pointing into the temporary
    // folder.
    void TearDown() override {
        Paths::setPersistentDataPathOverride("");
        Paths::setApplicationDataPathOverride("");
    }
    TempDir temp;
    EnvGuard env;
};

TEST_F(PathsTest, PersistentFolderFollowsOverrideThenXdgThenHomeAndIsCreated) {
    env.set("XDG_DATA_HOME", temp.path() + "/xdg");
    env.set("HOME", temp.path() + "/home");
    EXPECT_EQ(Paths::persistentDataPath(), temp.path() + "/xdg/carfactory");
    EXPECT_TRUE(fs::is_directory(temp.path() + "/xdg/carfactory"));

    // A relative XDG value does not count.
    env.set("XDG_DATA_HOME", "relative/xdg");
    EXPECT_EQ(Paths::persistentDataPath(), temp.path() + "/home/.local/share/carfactory");
    env.set("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(Paths::persistentDataPath(), temp.path() + "/home/.local/share/carfactory");
    EXPECT_TRUE(fs::is_directory(temp.path() + "/home/.local/share/carfactory"));

    // The override beats HOME, loses its trailing slash, and both missing levels are created.
    Paths::setPersistentDataPathOverride(temp.path() + "/given/dir/");
    EXPECT_EQ(Paths::persistentDataPath(), temp.path() + "/given/dir");
    EXPECT_TRUE(fs::is_directory(temp.path() + "/given/dir"));

    Paths::setPersistentDataPathOverride("");
    EXPECT_EQ(Paths::persistentDataPath(), temp.path() + "/home/.local/share/carfactory");
}

TEST_F(PathsTest, UnusableFolderThrowsNamingThePath) {
    std::string blocker = temp.path() + "/plain-file";
    std::ofstream(blocker) << "x";
    // A plain file stands where a folder is needed, once as the folder itself and once as its
    // parent, so neither can be created.
    for (const std::string& bad : {blocker, blocker + "/below"}) {
        Paths::setPersistentDataPathOverride(bad);
        try {
            Paths::persistentDataPath();
            // Reached only if nothing was thrown; without it a silent success would pass the test.
            ADD_FAILURE() << "no error for " << bad;
        } catch (const PlatformError& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
    // Once the folder is usable again the same call succeeds.
    Paths::setPersistentDataPathOverride(temp.path() + "/fine");
    EXPECT_EQ(Paths::persistentDataPath(), temp.path() + "/fine");
}

TEST_F(PathsTest, ApplicationFolderFollowsOverrideThenEnvThenProgramFolder) {
    env.set("CF_DATA_DIR", temp.path() + "/built");
    EXPECT_EQ(Paths::applicationDataPath(), temp.path() + "/built");

    env.set("CF_DATA_DIR", std::nullopt);
    // Linux links this to the running program. The data folder is share next to the program's own
    // folder, so /a/bin/game gives /a/share.
    fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(Paths::applicationDataPath(), (exe.parent_path().parent_path() / "share").string());

    Paths::setApplicationDataPathOverride(temp.path() + "/other");
    EXPECT_EQ(Paths::applicationDataPath(), temp.path() + "/other");
    EXPECT_FALSE(fs::exists(temp.path() + "/other")); // read-only data is never created
}
