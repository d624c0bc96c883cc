/*
 * Shared tools for tests that work on database files: a temporary folder for each test, settings
 * for a manager, and helpers that read or change a file without going through DataManager. The
 * helpers open a connection of their own and close it before they return, so they see only what
 * has been committed and keep no lock afterwards.
 */
#pragma once

#include "game/core/data_manager.hpp"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps test runs apart that go on side by side, and the counter separates
        // the tests within one process.
        dir = std::filesystem::temp_directory_path() /
              ("cf-db-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // A crashed run may have left a folder under the same name, because process ids are used
        // again.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};

inline DataManagerSettings metricsSettings(const std::filesystem::path& file, int version = 1) {
    DataManagerSettings s;
    s.dataTypesNamespace = "MetricsTypes";
    s.dataBaseVersion = version;
    s.enableDataCaching = true;
    s.filePath = file;
    return s;
}

// Runs one query on a separate connection and returns the first column of the first row as text.
inline std::string queryText(const std::filesystem::path& file, const std::string& sql) {
    SQLite::Database database(file.string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(database, sql);
    // Two different marks keep a missing row apart from a row whose value is NULL.
    if (!q.executeStep()) return "<none>";
    return q.getColumn(0).isNull() ? "<null>" : q.getColumn(0).getString();
}

// Creates the file when it is missing and takes several statements in one string.
inline void execSql(const std::filesystem::path& file, const std::string& sql) {
    SQLite::Database database(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database.exec(sql);
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Only DataManagerException is caught; any other type leaves the macro and fails the test. A
// mismatch is recorded and the test goes on. A comma in the statement has to stand inside round
// brackets, since the preprocessor would otherwise split the argument there.
#define EXPECT_THROW_MESSAGE(statement, message)                                                             \
    do {                                                                                                     \
        try {                                                                                                \
            statement;                                                                                       \
            ADD_FAILURE() << "no exception, expected: " << (message);                                        \
        } catch (const DataManagerException& e) {                                                            \
            EXPECT_EQ(std::string(e.what()), (message));                                                     \
        }                                                                                                    \
    } while (0)
