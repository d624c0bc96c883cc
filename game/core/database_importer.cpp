/*
 * Finds an older player database and copies it to "metrics.bytes" in the persistent folder. The
 * places to look are gathered in order of preference and logged, then tried in turn until one copy
 * succeeds. A source that fails to copy is logged and the next one tried, and the sources
 * themselves are left in place.
 */
#include "game/core/database_importer.hpp"

#include "engine/core/log.hpp"

#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The earlier app's private file; it can only exist on Android.
constexpr const char* kEarlierAppDatabase = "/data/data/ru.velkarion.pelno/app_data/data.db";

bool fileExists(const fs::path& p) {
    // The error code overload keeps an unreadable path from throwing: it counts as absent, and so
    // does a directory.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

} // namespace

std::optional<fs::path>
importLegacyDatabase(const fs::path& persistentFolder, const fs::path& dataFolder,
                     const std::function<void(const fs::path&, const fs::path&)>& copyFile) {
    std::string p = persistentFolder.string();
    if (p.empty() || p.back() != '/') p += "/";
    const std::string d = dataFolder.string();
    engine::logInfo("PATH: {}; OTHER:{}", p, d);

    const fs::path target = p + "metrics.bytes";
    const bool hasTarget = fileExists(target);
    engine::logInfo("metrics.bytes {}", hasTarget ? "FOUND" : "NOT FOUND");

    struct Source {
        fs::path path;
        std::string label;
        bool found;
    };
    std::vector<Source> sources;
    const fs::path own = p + "data.db";
    sources.push_back({own, "data.db", fileExists(own)});
    const fs::path beside = d + "/data.db";
    sources.push_back({beside, beside.string(), fileExists(beside)});
#ifdef __ANDROID__
    sources.push_back({kEarlierAppDatabase, kEarlierAppDatabase, fileExists(kEarlierAppDatabase)});
#else
    // Listed as not found without touching the disk, so the log has the same entries on each
    // platform.
    sources.push_back({kEarlierAppDatabase, kEarlierAppDatabase, false});
#endif
    for (const auto& s : sources)
        engine::logInfo("{} {}", s.label, s.found ? "FOUND" : "NOT FOUND");

    // An existing target is never overwritten; this comes after the logging so that the log still
    // shows each source.
    if (hasTarget) return std::nullopt;
    for (const auto& s : sources) {
        if (!s.found) continue;
        const fs::path tmp = p + "metrics.bytes.import";
        std::error_code ec;
        try {
            if (copyFile)
                copyFile(s.path, tmp);
            else
                fs::copy_file(s.path, tmp, fs::copy_options::overwrite_existing);
            // The target name appears only once the copy is complete, since the temporary file
            // lies in the same folder.
            fs::rename(tmp, target);
            engine::logInfo("Imported {} as metrics.bytes", s.path.string());
            return s.path;
        } catch (const std::exception& e) {
            fs::remove(tmp, ec);
            engine::logError("Could not import {}: {}", s.path.string(), e.what());
        }
    }
    return std::nullopt;
}
