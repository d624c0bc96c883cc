#pragma once

#include <filesystem>
#include <functional>
#include <optional>

// Copies a legacy player database "data.db" to "metrics.bytes" in the persistent folder when
// the game has none yet, and logs what it found. The copy goes to a temporary name first, so a
// failed copy leaves no "metrics.bytes" behind. Returns the source copied, if any.
// `copyFile` stands in for the file copy in tests.
std::optional<std::filesystem::path> importLegacyDatabase(
    const std::filesystem::path& persistentFolder, const std::filesystem::path& dataFolder,
    const std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>& copyFile =
        {});
