/*
 * Drives DataManager against real SQLite files in a temporary folder that belongs to one test. A
 * test opens a manager through the fixture, works on rows through its typed methods and then looks
 * into the file with a second connection. That connection sees only committed data, so a
 * commitTick or the closing of the manager has to come before stored rows can be expected there.
 * To prepare an old, broken or half upgraded file, a test closes its manager first, changes the
 * file with raw SQL or bytes and opens it again. The tests go from opening and upgrading through
 * row access and ticks to backups and damaged files.
 */
#include "db_test_support.hpp"

#include "engine/core/log.hpp"
#include "game/core/db_file.hpp"
#include "game/core/db_schema.hpp"
#include "game/core/metrics_types.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>

using MetricsTypes::buildings;

namespace {

class DataManagerTest : public TempFolderTest {
protected:
    std::filesystem::path file() const { return dir / "metrics.bytes"; }
    // Hands out a unique_ptr so that a test decides when the manager closes, which also stores its
    // last writes. A call whose result is not kept opens and closes the file within one statement.
    std::unique_ptr<DataManager> open(int version = 1, bool caching = true) {
        auto s = metricsSettings(file(), version);
        s.enableDataCaching = caching;
        return std::make_unique<DataManager>(s);
    }
    // An id of 0 stands for a row that has no id yet. The fixed workshop_dict_id is not 0, so a
    // row copied with all its values can be told from one whose column was left unset.
    static std::shared_ptr<buildings> building(int id, int produced) {
        auto b = std::make_shared<buildings>();
        b->id = id;
        b->produced = produced;
        b->workshop_dict_id = 3;
        return b;
    }
};

// Both refusals come from the constructor. The namespace has to match in full: "Metrics" is
// refused although "MetricsTypes" is known.
TEST_F(DataManagerTest, EmptyNamespaceAndUnknownNamespaceAreRefused) {
    auto s = metricsSettings(file());
    s.dataTypesNamespace = "";
    EXPECT_THROW_MESSAGE(DataManager{s}, "Namespace of data types required");
    s.dataTypesNamespace = "Metrics";
    EXPECT_THROW_MESSAGE(DataManager{s}, "Unknown namespace of data types 'Metrics'");
}

TEST_F(DataManagerTest, FreshFileGetsEveryTableAndTheVersion) {
    // The manager is gone at the end of this statement, so the checks below read a closed file.
    open(3);
    // Walking allTypes() covers a newly listed type without a change here, and the streamed name
    // tells which table differs.
    for (const auto* t : MetricsTypes::allTypes()) {
        SQLite::Database database(file().string(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db::schemaDifferences(database, *t), std::vector<std::string>{}) << t->name;
    }
    EXPECT_EQ(queryText(file(), "SELECT number FROM _db_info WHERE name = 'db_version'"), "3");
    // WAL mode is recorded in the file itself, which is why another connection can see it.
    EXPECT_EQ(queryText(file(), "PRAGMA journal_mode"), "wal");
}

// The stored version 1 equals the requested one, so no table is rebuilt. The columns a class
// gained stay missing until the version number is raised.
TEST_F(DataManagerTest, EqualVersionLeavesTheSchemaAloneEvenWhenAClassGainedAColumn) {
    execSql(file(), "CREATE TABLE _db_info ( name TEXT, number INTEGER, text TEXT );"
                    "INSERT INTO _db_info VALUES ('db_version', 1, NULL);"
                    "CREATE TABLE factories (id INTEGER PRIMARY KEY, year INTEGER);"
                    "INSERT INTO factories VALUES (1, 2023);");
    auto dm = open(1);
    // The two columns are id and year, as created above; a rebuild would have added more, such as
    // best_year.
    EXPECT_EQ(db::tableColumns(*std::make_unique<SQLite::Database>(file().string()), "factories").size(), 2u);
    // Reading has to cope with a table that has fewer columns than its class.
    EXPECT_EQ(dm->GetRowData<MetricsTypes::factories>(1)->year, 2023);
}

TEST_F(DataManagerTest, RaisingTheVersionKeepsRowsAndIdsAndDropsTablesWithoutAClass) {
    {
        // The inner scope closes this manager before the raw SQL below changes the same file.
        auto dm = open(1);
        dm->AddRowData(building(5, 11));
        dm->AddRowData(building(9, 22));
        dm->commitTick();
    }
    // An older layout: a column the class no longer has, one it lacks, and stray tables.
    execSql(file(),
            "CREATE TABLE completed_quests2 (x INTEGER);"
            "ALTER TABLE factories RENAME TO f_old;"
            "CREATE TABLE factories (id INTEGER PRIMARY KEY, year INTEGER, gone TEXT);"
            "INSERT INTO factories VALUES (1, 2024, 'x'), (3, 2025, 'y');"
            "DROP TABLE f_old;"
            "CREATE TABLE Variables ( id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, number INTEGER, "
            "text TEXT );"
            "INSERT INTO Variables (name, number) VALUES ('money', 7);"
            "ANALYZE;");
    // Version 2 is above the stored 1, and that difference starts the rebuild.
    auto dm = open(2);
    EXPECT_EQ(queryText(file(), "SELECT number FROM _db_info WHERE name = 'db_version'"), "2");
    // Ids 5 and 9 have a gap on purpose: renumbered rows would come back as 1 and 2.
    auto rows = dm->GetTableData<buildings>();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->id, 5);
    EXPECT_EQ(rows[0]->produced, 11);
    EXPECT_EQ(rows[1]->id, 9);
    EXPECT_EQ(rows[1]->produced, 22);
    auto factory = dm->GetRowData<MetricsTypes::factories>(3);
    EXPECT_EQ(factory->year, 2025);
    // The old layout had no best_year, so the copied row reads 0 there, while year is carried
    // over.
    EXPECT_EQ(factory->best_year, 0);
    SQLite::Database database(file().string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db::schemaDifferences(database, MetricsTypes::factories::descriptor()),
              std::vector<std::string>{});
    // This table has no class and goes, but Variables below stays with its content, even though
    // these settings declare no variables.
    EXPECT_FALSE(database.tableExists("completed_quests2"));
    EXPECT_TRUE(database.tableExists("Variables"));
    // AUTOINCREMENT created this table and ANALYZE created sqlite_stat1. SQLite refuses to drop
    // sqlite_sequence, so an upgrade that tried to drop it as a table without a class would fail.
    EXPECT_TRUE(database.tableExists("sqlite_sequence"));
    EXPECT_TRUE(database.tableExists("sqlite_stat1"));
    EXPECT_EQ(queryText(file(), "SELECT number FROM Variables WHERE name = 'money'"), "7");
}

// The upgrade has to be all or nothing: version, rows and tables are compared with their state
// before it, and then it is tried again.
TEST_F(DataManagerTest, AnUpgradeThatFailsHalfwayLeavesTheFileAsItWas) {
    {
        auto dm = open(1);
        dm->AddRowData(building(4, 40));
    }
    // A view in the way of the rename of completed_quests, the third class: the two before it have
    // already been rebuilt when the upgrade fails.
    execSql(file(), "CREATE VIEW Old_completed_quests AS SELECT 1; CREATE TABLE stray (x INTEGER);");
    // The capture has to exist before the manager opens, because the message is written during
    // opening.
    engine::LogCapture log;
    EXPECT_ANY_THROW(open(2));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "the file is unchanged"));
    EXPECT_EQ(queryText(file(), "SELECT number FROM _db_info WHERE name = 'db_version'"), "1");
    EXPECT_EQ(queryText(file(), "SELECT produced FROM buildings WHERE id = 4"), "40");
    // One of the three names may be found: stray, whose removal was undone or not reached. The
    // Old_ tables of the two classes already rebuilt must be gone again.
    EXPECT_EQ(queryText(file(), "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('Old_workshops', "
                                "'Old_buildings', 'stray')"),
              "1");
    // With the obstacle gone the same upgrade goes through.
    execSql(file(), "DROP VIEW Old_completed_quests");
    auto dm = open(2);
    EXPECT_EQ(dm->GetRowData<buildings>(4)->produced, 40);
}

// Each case leaves the file as an upgrade would that stopped at a different step, with rows still
// sitting in Old_buildings. Opening has to merge them back without overwriting what the new table
// already holds.
TEST_F(DataManagerTest, TablesLeftByAnInterruptedUpgradeGiveBackTheRowsTheNewTablesLack) {
    const std::string madeAnew = db::createTableSql(buildings::descriptor());
    // In the last case the new table already has row 4 with produced 99, so that row wins over the
    // 40 in Old_buildings, and its workshop_dict_id is 0 because the INSERT did not name it. Only
    // row 5 is missing and comes back, so copied is 1.
    const struct {
        const char* name;
        std::string interrupted;              // what the earlier version's upgrade had done to the file
        std::vector<std::array<int, 3>> rows; // id, produced and workshop_dict_id afterwards
        // How many of the two rows in Old_buildings were put back, as the warning reports it.
        int copied;
    } cases[] = {
        {"renamed, not yet made anew",
         "ALTER TABLE buildings RENAME TO Old_buildings;",
         {{{4, 40, 3}, {5, 50, 3}}},
         2},
        {"renamed and made anew",
         "ALTER TABLE buildings RENAME TO Old_buildings;" + madeAnew,
         {{{4, 40, 3}, {5, 50, 3}}},
         2},
        {"made anew with a row of its own",
         "ALTER TABLE buildings RENAME TO Old_buildings;" + madeAnew +
             "; INSERT INTO buildings (id, produced) VALUES (4, 99);",
         {{{4, 99, 0}, {5, 50, 3}}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so the loop itself has to clear the file and its
        // backups between cases.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        {
            auto dm = open(1);
            dm->AddRowData(building(4, 40));
            dm->AddRowData(building(5, 50));
        }
        execSql(file(), c.interrupted);
        engine::LogCapture log;
        auto dm = open(2);
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                                 fmt::format("{} of its 2 rows were missing from buildings", c.copied)));
        // Plain arrays let one comparison cover the number of rows, their order and their values.
        std::vector<std::array<int, 3>> rows;
        for (const auto& b : dm->GetTableData<buildings>())
            rows.push_back({b->id, b->produced, b->workshop_dict_id});
        EXPECT_EQ(rows, c.rows);
        // In LIKE the underscore matches any single character, so this counts every name that
        // begins with Old and goes on. None may be left.
        EXPECT_EQ(queryText(file(), "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'Old_%'"), "0");
        EXPECT_EQ(queryText(file(), "SELECT number FROM _db_info WHERE name = 'db_version'"), "2");
        SQLite::Database database(file().string(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db::schemaDifferences(database, buildings::descriptor()), std::vector<std::string>{});
    }
}

// With equal versions there is no upgrade, yet a missing table is still created, and the warning
// names only the table that was missing.
TEST_F(DataManagerTest, AFileAtTheCurrentVersionGetsAPlayerTableItLacksWithAWarning) {
    open(1)->AddRowData(building(4, 40));
    execSql(file(), "DROP TABLE stat_prizes;");
    engine::LogCapture log;
    auto dm = open(1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "has no table stat_prizes"));
    EXPECT_FALSE(log.contains("has no table buildings"));
    EXPECT_TRUE(dm->GetTableData<MetricsTypes::stat_prizes>().empty());
    // Adding a row shows that the new table can be written, not just read.
    dm->AddRowData(std::make_shared<MetricsTypes::stat_prizes>());
    EXPECT_EQ(dm->GetRowData<buildings>(4)->produced, 40);
    SQLite::Database database(file().string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db::schemaDifferences(database, MetricsTypes::stat_prizes::descriptor()),
              std::vector<std::string>{});
}

// A file that is locked or refuses a write is not a damaged one. The error has to reach the
// caller, while the content stays and nothing is moved aside.
TEST_F(DataManagerTest, AFileThatCannotBeOpenedIsLeftAsItWas) {
    auto withVariables = [&] {
        auto s = metricsSettings(file());
        s.dataVariablesDeclaration = {{"money", 2000, ""}, {"level", 1, ""}};
        return s;
    };
    // 777 differs from the declared 2000, so a variable set back to its declared value would be
    // noticed below.
    DataManager{withVariables()}.SetVariable("money", 777);
    auto bytes = [&] {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The two declared variables take 20 rows together; deleting the names that begin with "level"
    // leaves 10.
    const struct {
        const char* name;
        // The returned connection keeps its lock for as long as the caller holds it; null means
        // nothing has to be held.
        std::function<std::unique_ptr<SQLite::Database>()> prepare; // may hold the file while it is opened
        int code;
        long newFiles; // beside it: a backup, when one could be taken
        const char* rowsAfter;
    } cases[] = {
        {"locked by another running game",
         [&] {
             auto holder = std::make_unique<SQLite::Database>(file().string(), SQLite::OPEN_READWRITE);
             holder->exec("PRAGMA locking_mode=EXCLUSIVE");
             holder->execAndGet("SELECT COUNT(*) FROM Variables");
             return holder;
         },
         SQLITE_BUSY, 0, "20"},
        // The declared variable "level" lost its rows, and the file refuses the write that restores them.
        {"a write refused partway",
         [&] {
             // Deleting the rows forces the opening to insert them again, and the trigger then
             // aborts that insert.
             execSql(file(), "DELETE FROM Variables WHERE name LIKE 'level%';"
                             "CREATE TRIGGER refuse BEFORE INSERT ON Variables BEGIN SELECT RAISE(ABORT, "
                             "'disk full'); END;");
             return nullptr;
         },
         SQLITE_CONSTRAINT, 1, "10"},
    };
    // The cases share one file, and the second leaves its trigger and the missing rows behind, so
    // it has to come last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = c.prepare();
        // Taken after prepare(), which may change the file itself; only what the opening does is
        // measured.
        const std::string before = bytes();
        const auto files = std::distance(std::filesystem::directory_iterator(dir), {});
        try {
            DataManager dm{withVariables()};
            ADD_FAILURE() << "opened";
        } catch (const SQLite::Exception& e) {
            // The low byte is SQLite's primary result code. An extended code such as 1811, a
            // constraint raised by a trigger, is 7 * 256 + 19 and becomes 19, SQLITE_CONSTRAINT.
            EXPECT_EQ(e.getErrorCode() & 0xff, c.code) << e.what();
        }
        EXPECT_TRUE(bytes() == before) << "the file changed";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), files + c.newFiles);
        // The lock has to be released before the queries below, or they would find the file busy.
        holder.reset();
        EXPECT_EQ(queryText(file(), "SELECT number FROM Variables WHERE name = 'money'"), "777");
        EXPECT_EQ(queryText(file(), "SELECT COUNT(*) FROM Variables"), c.rowsAfter);
    }
    // A folder where the file should be is no damaged file: it is not moved aside.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(file());
    EXPECT_THROW(DataManager{withVariables()}, SQLite::Exception);
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    // The one entry is the folder itself, so neither a backup nor a renamed copy was made.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// A row with id 0 gets the next number, written back into the caller's object, while a row with an
// id keeps it.
TEST_F(DataManagerTest, AddRowDataAssignsTheNextIdOrKeepsItsOwn) {
    auto dm = open();
    dm->AddRowData(building(41, 1));
    auto fresh = building(0, 2);
    EXPECT_EQ(dm->AddRowData(fresh), 42);
    EXPECT_EQ(fresh->id, 42);
    auto own = building(7, 3);
    // The result is the last number reached, 42, and not the id of the row just added, 7.
    EXPECT_EQ(dm->AddRowData(own), 42);
    EXPECT_EQ(own->id, 7);
    EXPECT_EQ(dm->GetRowData<buildings>(7)->produced, 3);

    auto batch = std::vector{building(0, 4), building(100, 5), building(0, 6)};
    // Numbering goes on from 42: the first row gets 43, the row with its own 100 does not move the
    // count, and the last gets 44. The call returns 44 although 100 is now the highest id.
    EXPECT_EQ(dm->AddTableData(batch), 44);
    EXPECT_EQ(batch[0]->id, 43);
    EXPECT_EQ(batch[2]->id, 44);
    EXPECT_EQ(dm->GetTableData<buildings>().size(), 6u);
}

// With caching on, callers share one object per row, so a change to it shows everywhere before it
// is stored.
TEST_F(DataManagerTest, CachedRowsAreTheSameObjectsAndKeepTheirPlaceOnUpdate) {
    auto dm = open();
    for (int id : {1, 2, 3})
        dm->AddRowData(building(id, id * 10));
    auto row = dm->GetRowData<buildings>(2);
    EXPECT_EQ(row, dm->GetRowData<buildings>(2));
    row->produced = 99; // not stored yet, but visible through the cache
    EXPECT_EQ(dm->GetTableData<buildings>()[1]->produced, 99);
    EXPECT_EQ(queryText(file(), "SELECT produced FROM buildings WHERE id = 2"),
              "<none>"); // tick not committed

    // The update puts this object into the cache at the old position, index 1, and what is
    // committed is its 77, not the 99 set on the former object.
    auto replacement = building(2, 77);
    dm->UpdateRowData(replacement);
    auto rows = dm->GetTableData<buildings>();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], replacement);
    dm->commitTick();
    EXPECT_EQ(queryText(file(), "SELECT produced FROM buildings WHERE id = 2"), "77");
}

TEST_F(DataManagerTest, UpdatingARowTheFileLacksLeavesTheCacheAndWarns) {
    auto dm = open();
    dm->AddRowData(building(1, 10));
    engine::LogCapture log;
    // The update matches no row. That is a warning and not an exception, and the cache must not
    // take in a row the file does not have.
    dm->UpdateRowData(building(8, 80));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "no row with ID 8 in table buildings"));
    auto rows = dm->GetTableData<buildings>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->id, 1);
    // Starts as true so that the false below can only come from the call.
    bool exists = true;
    EXPECT_EQ(dm->GetRowData<buildings>(8, exists), nullptr);
    EXPECT_FALSE(exists);
}

// Runs the same steps with and without the cache, since both ways have to give the same answers.
TEST_F(DataManagerTest, MissingRowsAndDeletes) {
    for (bool caching : {true, false}) {
        SCOPED_TRACE(caching ? "cached" : "uncached");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto dm = open(1, caching);
        EXPECT_THROW_MESSAGE(dm->GetRowData<buildings>(5), "No row with ID 5 in table buildings");
        bool exists = true;
        EXPECT_EQ(dm->GetRowData<buildings>(5, exists), nullptr);
        EXPECT_FALSE(exists);

        for (int id : {1, 2, 3, 4})
            dm->AddRowData(building(id, id));
        dm->DeleteRowData<buildings>(2);
        dm->DeleteRowData(*dm->GetRowData<buildings>(3));
        // An id of 0 in a list of ids is passed over, whereas deleting a single row by id 0
        // throws. Of rows 1 to 4 only row 1 is left after the three deletes.
        dm->DeleteTableData<buildings>(std::vector<int>{0, 4});
        auto rows = dm->GetTableData<buildings>();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]->id, 1);
        EXPECT_EQ(dm->Find<buildings>([](const buildings& b) { return b.produced == 1; })->id, 1);
        EXPECT_TRUE(dm->FindAll<buildings>([](const buildings& b) { return b.produced > 1; }).empty());
        if (!caching) {
            // Without the cache each call builds its own object. Both live until the end of the
            // statement, so their addresses cannot coincide.
            EXPECT_NE(dm->GetRowData<buildings>(1), dm->GetRowData<buildings>(1));
        }
        dm->commitTick();
        EXPECT_EQ(queryText(file(), "SELECT COUNT(*) FROM buildings"), "1");
    }
}

TEST_F(DataManagerTest, RefusedWritesThrowAndWriteNothing) {
    { open()->AddRowData(building(1, 10)); }
    // Stays open beside the read-only manager, so both work on the same file at once.
    auto writable = open();
    auto ro = metricsSettings(file());
    ro.isReadOnly = true;
    DataManager readOnly(ro);
    const std::string kReadOnly = "Database is readable only";
    EXPECT_THROW_MESSAGE(readOnly.AddRowData(building(0, 1)), kReadOnly);
    EXPECT_THROW_MESSAGE(readOnly.AddTableData(std::vector{building(0, 1)}), kReadOnly);
    EXPECT_THROW_MESSAGE(readOnly.UpdateRowData(building(1, 5)), kReadOnly);
    EXPECT_THROW_MESSAGE(readOnly.DeleteRowData<buildings>(1), kReadOnly);
    EXPECT_THROW_MESSAGE(readOnly.DeleteTableData<buildings>(std::vector<int>{1}), kReadOnly);
    EXPECT_THROW_MESSAGE(readOnly.SetVariable("money", 5), kReadOnly);
    // Even an empty set of variables is refused: the read-only check does not depend on there
    // being something to write.
    EXPECT_THROW_MESSAGE(readOnly.WriteVariablesAtomically({}), kReadOnly);
    EXPECT_FALSE(readOnly.hasPendingWrites());

    EXPECT_THROW_MESSAGE(writable->UpdateRowData(building(0, 5)), "Row data must have ID for updating");
    // The batch is worked through in order: row 1 takes its 6 before the row without an id throws.
    // That change stays, and the commit below stores 6 in place of 10.
    EXPECT_THROW_MESSAGE(writable->UpdateTableData(std::vector{building(1, 6), building(0, 7)}),
                         "Row data must have ID for updating");
    EXPECT_THROW_MESSAGE(writable->DeleteRowData<buildings>(0), "Row data must have ID for deleting");
    EXPECT_THROW_MESSAGE(writable->DeleteTableData(std::vector{building(0, 1)}),
                         "Row data must have ID for deleting");
    writable->commitTick();
    EXPECT_EQ(queryText(file(), "SELECT produced FROM buildings WHERE id = 1"), "6");
    EXPECT_EQ(queryText(file(), "SELECT COUNT(*) FROM buildings"), "1");
}

TEST_F(DataManagerTest, WritesOfATickBecomeVisibleTogetherAtCommit) {
    auto dm = open();
    EXPECT_FALSE(dm->hasPendingWrites());
    dm->AddRowData(building(0, 1));
    dm->AddRowData(building(0, 2));
    EXPECT_TRUE(dm->hasPendingWrites());
    // The table is already there for the second connection, but the two rows are still waiting for
    // their commit.
    EXPECT_EQ(queryText(file(), "SELECT COUNT(*) FROM buildings"), "0");
    dm->commitTick();
    EXPECT_FALSE(dm->hasPendingWrites());
    EXPECT_EQ(queryText(file(), "SELECT COUNT(*) FROM buildings"), "2");
    dm->commitTick(); // a tick without writes commits nothing
    dm->AddRowData(building(0, 3));
    dm.reset(); // closing stores the last tick too
    EXPECT_EQ(queryText(file(), "SELECT COUNT(*) FROM buildings"), "3");
}

TEST_F(DataManagerTest, EachStartKeepsTheLastThreeBackups) {
    // Each pass closes its manager, so every start finds the rows of the starts before it.
    for (int i = 0; i < 5; ++i) {
        auto dm = open();
        dm->AddRowData(building(0, i));
    }
    auto backups = db::listBackups(file());
    // The list begins with the newest backup, which the check on its first entry relies on.
    ASSERT_EQ(backups.size(), 3u);
    // The newest backup was taken before the fifth start's write.
    EXPECT_EQ(queryText(backups[0], "SELECT COUNT(*) FROM buildings"), "4");
}

TEST_F(DataManagerTest, ADamagedFileIsMovedAsideAndTheNewestBackupRestored) {
    // Two starts are needed: the second one's backup is the first that contains a row.
    for (int i = 0; i < 2; ++i) {
        auto dm = open();
        dm->AddRowData(building(0, 10 + i));
    }
    writeFile(file(), std::string(4096, 'x'));
    // A log left from the good file must not be applied to the new bytes. Removing a file that
    // does not exist is no error.
    std::filesystem::remove(file().string() + "-wal");
    engine::LogCapture log;
    auto dm = open();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "is damaged"));
    EXPECT_TRUE(log.contains("Restored the database"));
    // The backup holds the state before the second start's write.
    EXPECT_EQ(dm->GetTableData<buildings>().size(), 1u);
    int aside = 0;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("metrics.bytes.damaged-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
}

TEST_F(DataManagerTest, ADamagedFileWithoutBackupStartsFresh) {
    // The text equals the first 15 bytes of SQLite's file header, but 0x7f follows where a zero
    // byte belongs, so the file only looks like a database at its start.
    writeFile(file(), "SQLite format 3" + std::string(2000, '\x7f'));
    engine::LogCapture log;
    auto dm = open();
    EXPECT_TRUE(log.contains("starting with a fresh database"));
    EXPECT_TRUE(dm->GetTableData<buildings>().empty());
    dm->AddRowData(building(0, 1));
    dm->commitTick();
    EXPECT_EQ(queryText(file(), "SELECT COUNT(*) FROM buildings"), "1");
}

} // namespace
