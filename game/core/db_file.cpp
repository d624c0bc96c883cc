/*
 * Checks, backs up and restores a SQLite database file using only its neighbours in the same
 * folder. Backups and damaged files carry a dated suffix, and recovery relies on those names to
 * find the newest backup that passes the integrity check. New content is written under a ".tmp"
 * name and renamed when complete, so an interrupted copy is not mistaken for a finished one.
 */
#include "game/core/db_file.hpp"

#include "engine/core/log.hpp"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

namespace db {
namespace {

// UTC time with fixed-width fields, so that comparing the text compares the time. For
// 1700000000123 ms since the epoch the remainder is 123 and the result is "20231114-221320-123".
std::string stamp() {
    const auto now = std::chrono::system_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return fmt::format("{:%Y%m%d-%H%M%S}-{:03d}", fmt::gmtime(std::chrono::system_clock::to_time_t(now)), ms);
}

// `base` + suffix that names no existing file.
fs::path freshName(const fs::path& file, const std::string& kind) {
    const std::string base = file.string() + "." + kind + "-" + stamp();
    fs::path candidate = base;
    // Two calls within the same millisecond would share a name; the second gets "-1" appended,
    // then "-2" and so on.
    for (int n = 1; fs::exists(candidate); ++n)
        candidate = fmt::format("{}-{}", base, n);
    return candidate;
}

void removeQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

} // namespace

std::string checkIntegrity(const fs::path& file) {
    try {
        SQLite::Database database(file.string(), SQLite::OPEN_READWRITE);
        SQLite::Statement check(database, "PRAGMA quick_check");
        std::string result;
        while (check.executeStep()) {
            const std::string line = check.getColumn(0).getString();
            // A sound file yields the single row "ok", which leaves the result empty; other rows
            // are joined with "; ".
            if (line == "ok") continue;
            if (!result.empty()) result += "; ";
            result += line;
        }
        return result;
    } catch (const SQLite::Exception& e) {
        // The low byte is the primary code, so extended codes match too: SQLITE_CORRUPT_VTAB is
        // 267, and 267 & 0xff is 11, SQLITE_CORRUPT.
        const int code = e.getErrorCode() & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) return e.what();
        // A locked or unopenable file must not pass for a damaged one, or recovery would move a
        // good database aside.
        throw;
    }
}

std::string openFailureMessage(const fs::path& file, const std::exception& why) {
    std::string advice;
    // Only SQLite errors carry a code to choose advice by; for other exceptions the message ends
    // without any.
    if (const auto* e = dynamic_cast<const SQLite::Exception*>(&why)) {
        switch (e->getErrorCode() & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            advice = " It is in use by another program, most likely the game running a second time: close "
                     "that one first.";
            break;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            advice = " Check that it is a file and that both it and its folder may be written.";
            break;
        case SQLITE_FULL:
            advice = " The disk is full: make room on it first.";
            break;
        case SQLITE_IOERR:
            advice = " The disk could not be read or written.";
            break;
        default:
            break;
        }
    }
    return fmt::format("The player database {} cannot be opened ({}). The game stops and leaves the file "
                       "as it is.{}",
                       file.string(), why.what(), advice);
}

std::vector<fs::path> listBackups(const fs::path& file) {
    std::vector<fs::path> out;
    const std::string prefix = file.filename().string() + ".backup-";
    std::error_code ec;
    // A bare file name has an empty parent path, which cannot be iterated, so the current folder
    // is named outright.
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // If the folder cannot be opened, the error code makes the loop run zero times and the list
    // comes back empty.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Leaves out the ".tmp" file of a backup that never finished.
        if (name.rfind(prefix, 0) == 0 && !name.ends_with(".tmp") && entry.is_regular_file())
            out.push_back(entry.path());
    }
    // The dated names sort in time order.
    std::sort(out.begin(), out.end(),
              [](const fs::path& a, const fs::path& b) { return a.string() > b.string(); });
    return out;
}

fs::path takeBackup(const fs::path& file, int keep) {
    const fs::path target = freshName(file, "backup");
    const fs::path tmp = target.string() + ".tmp";
    try {
        {
            // The inner block closes both connections before the rename, so the copy is fully
            // written and no longer open when it gets its final name.
            SQLite::Database source(file.string(), SQLite::OPEN_READWRITE);
            SQLite::Database copy(tmp.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            SQLite::Backup backup(copy, source);
            backup.executeStep();
        }
        fs::rename(tmp, target);
    } catch (const std::exception& e) {
        removeQuietly(tmp);
        engine::logWarning("Could not back up the database {}: {}", file.string(), e.what());
        return {};
    }
    auto backups = listBackups(file);
    // The list is newest first, so deletion starts at index `keep`: with 3 kept out of 5, indexes
    // 3 and 4 go. A `keep` of 0 or less counts as 1, which spares the copy just made.
    for (size_t i = static_cast<size_t>(std::max(keep, 1)); i < backups.size(); ++i)
        removeQuietly(backups[i]);
    return target;
}

bool recoverDamagedFile(const fs::path& file) {
    if (!fs::exists(file)) return false;
    // Throws when the check cannot run, before anything has been moved.
    const std::string problem = checkIntegrity(file);
    if (problem.empty()) return false;

    const fs::path aside = freshName(file, "damaged");
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        engine::logError("The database {} is damaged ({}) and could not be moved aside: {}", file.string(),
                         problem, ec.message());
        throw std::runtime_error("Damaged database could not be moved aside: " + file.string());
    }
    // The side files belong to the damaged database. A write-ahead log left under the old name
    // could be applied to the restored file.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path side = file.string() + suffix;
        if (fs::exists(side)) fs::rename(side, aside.string() + suffix, ec);
    }
    engine::logError("The database {} is damaged ({}); moved it aside as {}", file.string(), problem,
                     aside.filename().string());

    for (const auto& backup : listBackups(file)) {
        std::string backupProblem;
        try {
            backupProblem = checkIntegrity(backup);
        } catch (const std::exception& e) {
            // Unlike the main file, a backup that cannot be checked is just skipped, so an older
            // one still gets its chance.
            backupProblem = e.what();
        }
        if (!backupProblem.empty()) {
            engine::logWarning("Backup {} is not usable either ({})", backup.filename().string(),
                               backupProblem);
            continue;
        }
        // Copied rather than moved, so the backup itself remains; the rename puts it in place only
        // when whole.
        const fs::path tmp = file.string() + ".restore.tmp";
        try {
            fs::copy_file(backup, tmp, fs::copy_options::overwrite_existing);
            fs::rename(tmp, file);
        } catch (const std::exception& e) {
            removeQuietly(tmp);
            engine::logWarning("Could not restore backup {}: {}", backup.filename().string(), e.what());
            continue;
        }
        engine::logWarning("Restored the database {} from the backup {}", file.string(),
                           backup.filename().string());
        return true;
    }
    engine::logWarning("No usable backup of {}; starting with a fresh database", file.string());
    // True reports that damage was found, not that a backup was restored: here no file is left
    // under the original name.
    return true;
}

} // namespace db
