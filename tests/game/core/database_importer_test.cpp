/*
 * Checks how importLegacyDatabase turns an older data.db into the player database metrics.bytes.
 * Its sources are tried in order, the persistent folder before the data folder, and an existing
 * player database is never replaced. The tests give it two folders with small text files, since
 * copying does not look at the content, and read the result, the returned source path and the log.
 * The last test uses a real SQLite file and opens the copy with DataManager.
 */
#include "db_test_support.hpp"

#include "engine/core/log.hpp"
#include "game/core/database_importer.hpp"
#include "game/core/metrics_types.hpp"

namespace {

class ImporterTest : public TempFolderTest {
protected:
    void SetUp() override {
        // The base class creates the folder that both paths are built on, so it has to run first.
        TempFolderTest::SetUp();
        persistent = dir / "persistent";
        data = dir / "data";
        std::filesystem::create_directories(persistent);
        std::filesystem::create_directories(data);
    }
    std::filesystem::path persistent, data;
};

TEST_F(ImporterTest, CopiesTheFirstSourceFoundOnlyWhenThereIsNoPlayerDatabase) {
    struct Case {
        const char* name;
        // Which files exist beforehand: the player database, data.db in the persistent folder, and
        // data.db in the data folder.
        bool metrics, own, beside;
        const char* expectedContent; // of metrics.bytes afterwards, "" for none
    };
    // With both sources present the persistent folder wins, and with a player database present
    // neither is copied.
    const std::vector<Case> cases{
        {"nothing", false, false, false, ""},
        {"own only", false, true, false, "own"},
        {"beside only", false, false, true, "beside"},
        {"both", false, true, true, "own"},
        {"metrics present", true, true, true, "metrics"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto* d : {&persistent, &data}) {
            std::filesystem::remove_all(*d);
            std::filesystem::create_directories(*d);
        }
        if (c.metrics) writeFile(persistent / "metrics.bytes", "metrics");
        if (c.own) writeFile(persistent / "data.db", "own");
        if (c.beside) writeFile(data / "data.db", "beside");
        engine::LogCapture log;
        const auto copied = importLegacyDatabase(persistent, data);
        const std::string p = persistent.string() + "/";
        EXPECT_TRUE(log.contains("PATH: " + p + "; OTHER:" + data.string()));
        EXPECT_TRUE(log.contains(c.metrics ? "metrics.bytes FOUND" : "metrics.bytes NOT FOUND"));
        EXPECT_TRUE(log.contains(c.own ? "data.db FOUND" : "data.db NOT FOUND"));
        EXPECT_TRUE(log.contains(data.string() + "/data.db " + (c.beside ? "FOUND" : "NOT FOUND")));
        // One more source has a fixed path outside the two folders. The test expects no such file
        // on the machine it runs on.
        EXPECT_TRUE(log.contains("/data/data/ru.velkarion.pelno/app_data/data.db NOT FOUND"));
        const auto target = persistent / "metrics.bytes";
        if (std::string(c.expectedContent).empty()) {
            EXPECT_FALSE(std::filesystem::exists(target));
            EXPECT_FALSE(copied.has_value());
        } else {
            std::ifstream in(target);
            std::string content;
            std::getline(in, content);
            EXPECT_EQ(content, c.expectedContent);
        }
        // A source path comes back exactly when a copy was made.
        EXPECT_EQ(copied.has_value(), !c.metrics && (c.own || c.beside));
    }
}

TEST_F(ImporterTest, AFailedCopyLeavesNoPlayerDatabaseAndTheNextSourceIsTried) {
    writeFile(persistent / "data.db", "own");
    writeFile(data / "data.db", "beside");
    int calls = 0;
    // Takes the place of the real copy step and writes a partial file before it fails, so the
    // importer has something to clean up.
    auto diskFull = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
        ++calls;
        writeFile(to, "hal"); // a partial copy
        if (from.parent_path() == persistent) throw std::runtime_error("No space left on device");
        // The target already holds the partial bytes, and without this option copy_file would
        // refuse to replace them.
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    };
    engine::LogCapture log;
    const auto copied = importLegacyDatabase(persistent, data, diskFull);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "No space left on device"));
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(*copied, data / "data.db");

    // When every copy fails nothing is left behind.
    std::filesystem::remove(persistent / "metrics.bytes");
    // Leaves only the source whose copy fails.
    std::filesystem::remove(data / "data.db");
    importLegacyDatabase(persistent, data, diskFull);
    EXPECT_FALSE(std::filesystem::exists(persistent / "metrics.bytes"));
    // A leftover under any other name, such as a temporary copy, would show up here too.
    for (const auto& e : std::filesystem::directory_iterator(persistent))
        EXPECT_EQ(e.path().filename(), "data.db");
}

TEST_F(ImporterTest, AnImportedLegacyFileOpensAsThePlayerDatabase) {
    // The table has fewer columns than its class and the file records no version, yet its row has
    // to be readable.
    execSql(persistent / "data.db", "CREATE TABLE buildings (id INTEGER PRIMARY KEY, produced INTEGER);"
                                    "INSERT INTO buildings VALUES (3, 30);");
    importLegacyDatabase(persistent, data);
    DataManager dm(metricsSettings(persistent / "metrics.bytes"));
    EXPECT_EQ(dm.GetRowData<MetricsTypes::buildings>(3)->produced, 30);
}

} // namespace
