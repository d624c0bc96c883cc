/*
 * Works out the player's data folder and the built data folder, each from an override, then the
 * environment, then a default. The player's folder is also created if needed and probed before it
 * is returned, and the last folder that passed is remembered. The overrides and that remembered
 * folder share gMutex.
 */
#include "engine/platform/paths.hpp"

#include "engine/platform/platform_error.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

namespace {

std::mutex gMutex;
std::string gPersistentOverride;
std::string gApplicationOverride;
std::string gCheckedPersistent; // the folder last made and checked, so the check runs once

std::string envValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = envValue("HOME");
    if (!home.empty()) return home;
    // The user database is asked only when HOME is unset or empty.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0]) return pw->pw_dir;
    throw PlatformError("Cannot find the home folder for the data folder: HOME is not set");
}

// Works on the text without following links: "/a/b/../c/" becomes "/a/c". The size test keeps the
// root "/" from shrinking to nothing.
std::string clean(const fs::path& path) {
    std::string text = fs::absolute(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string defaultPersistentPath() {
    // Relative XDG values are to be ignored, as the base-directory rules say.
    std::string xdg = envValue("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return clean(fs::path(xdg) / "carfactory");
    return clean(fs::path(homeFolder()) / ".local" / "share" / "carfactory");
}

void ensureUsableFolder(const std::string& folder) {
    std::error_code ec;
    // fs::status follows links, so a link that leads to a folder counts as one.
    fs::file_status status = fs::status(folder, ec);
    if (fs::exists(status) && !fs::is_directory(status))
        throw PlatformError("The data folder \"" + folder + "\" exists but is not a folder");
    if (!fs::exists(status)) {
        fs::create_directories(folder, ec);
        if (ec) throw PlatformError("Cannot create the data folder \"" + folder + "\": " + ec.message());
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) throw PlatformError("Cannot read the data folder \"" + folder + "\": " + std::strerror(errno));
    closedir(dir);
    // A probe file tells the truth even where permission bits do not (read-only mounts).
    std::string probe = folder + "/.write_probe_" + std::to_string(getpid());
    // O_EXCL makes the open fail if the name already exists. That case is let through below, and
    // the unlink at the end removes the name either way.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Saved at once, because building the message could change errno.
        int err = errno;
        if (err != EEXIST)
            throw PlatformError("Cannot write to the data folder \"" + folder + "\": " + std::strerror(err));
    } else {
        ::close(fd);
    }
    ::unlink(probe.c_str());
}

} // namespace

std::string Paths::persistentDataPath() {
    std::lock_guard lock(gMutex);
    std::string folder = gPersistentOverride.empty() ? defaultPersistentPath() : gPersistentOverride;
    // Comparing folders instead of keeping a flag means that a changed HOME or XDG_DATA_HOME also
    // brings a new check. The folder is stored only after the check passes, so a failed one is
    // tried again on the next call.
    if (folder != gCheckedPersistent) {
        ensureUsableFolder(folder);
        gCheckedPersistent = folder;
    }
    return folder;
}

void Paths::setPersistentDataPathOverride(const std::string& path) {
    std::lock_guard lock(gMutex);
    gPersistentOverride = path.empty() ? std::string() : clean(path);
    // Forces a new check on the next use, even when the same folder is set again.
    gCheckedPersistent.clear();
}

std::string Paths::applicationDataPath() {
    std::lock_guard lock(gMutex);
    if (!gApplicationOverride.empty()) return gApplicationOverride;
    std::string env = envValue("CF_DATA_DIR");
    if (!env.empty()) return clean(env);
    std::error_code ec;
    // The link names the running program: /opt/g/bin/game leads to /opt/g/bin/../share, which
    // clean turns into /opt/g/share.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw PlatformError("Cannot find the program's folder from /proc/self/exe: " + ec.message());
    return clean(exe.parent_path() / ".." / "share");
}

void Paths::setApplicationDataPathOverride(const std::string& path) {
    std::lock_guard lock(gMutex);
    gApplicationOverride = path.empty() ? std::string() : clean(path);
}

} // namespace engine
