#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

// Care of the player database file: integrity check, moving a damaged file aside, backups.
namespace db {

// "" when PRAGMA quick_check finds the file sound, else what is wrong with it. Throws when the check
// cannot run at all (the file locked by another program, not readable, not a file): that tells
// nothing of its state.
std::string checkIntegrity(const std::filesystem::path& file);

// What to tell the player when their database cannot be opened for `why`: the file, the reason
// and what they can do about it.
std::string openFailureMessage(const std::filesystem::path& file, const std::exception& why);

// Backups of `file`, newest first.
std::vector<std::filesystem::path> listBackups(const std::filesystem::path& file);

// Copies `file` through the SQLite backup API beside it and keeps the newest `keep` copies.
// Returns the new copy, or an empty path (logged) when it could not be made.
std::filesystem::path takeBackup(const std::filesystem::path& file, int keep = 3);

// When `file` exists and is damaged: moves it (with its WAL) aside under a dated name and puts
// back the newest sound backup, or leaves no file so that the game starts fresh. Logs each step.
// Returns true when the file was damaged; throws, leaving it alone, when it cannot be checked.
bool recoverDamagedFile(const std::filesystem::path& file);

} // namespace db
