/*
 * Checks an address against a few accepted forms and hands it to the desktop's opener as a child
 * process. openUrl runs the check first, then calls either the replacement opener or launch. A
 * file: address is decoded and resolved on disk before it is compared with the data folder, and
 * dataFileUrl writes the same percent escapes that filePath reads.
 */
#include "engine/platform/open_url.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

extern char** environ;

namespace engine {

namespace {

std::mutex gMutex;
std::function<void(const std::string&)> gOpener;

std::string lowerScheme(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return {};
    }
    return scheme;
}

// Keeps a hostile address from writing fake lines into the log.
std::string printable(const std::string& url) {
    std::string out = url;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
    return out;
}

// The -1 for a character that is no hex digit must be tested before the two halves are combined,
// as filePath does.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a file: address ("file:///p" or "file://localhost/p"), percent-decoded; none for
// another host, a malformed escape or a decoded control character.
std::optional<std::string> filePath(const std::string& url) {
    // The caller has already matched the scheme "file", so the first five characters are "file:"
    // in some letter case.
    std::string rest = url.substr(5);
    if (rest.rfind("//", 0) != 0) return std::nullopt;
    rest.erase(0, 2);
    // Nine characters go, not ten: the slash after "localhost" stays as the root of the path.
    if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%') {
            // Both digits must lie inside the text: in "/a%4" the "%" is at index 2, and 2 + 2 >=
            // 4 rejects it.
            if (i + 2 >= rest.size()) return std::nullopt;
            const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '?' || c == '#') {
            // Only a literal "?" or "#" ends the path; "%3F" was decoded in the branch above and
            // stays part of the file name.
            break;
        }
        // Testing the decoded character catches "%0A" and "%00", which look printable in the raw
        // address.
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) return std::nullopt;
        out += c;
    }
    return out;
}

// Whether the address names an existing file inside the game's installed data, links resolved.
bool isDataFile(const std::string& url) {
    namespace fs = std::filesystem;
    const std::optional<std::string> path = filePath(url);
    if (!path) return false;
    std::error_code ec;
    // Both sides are made canonical, so links and ".." are resolved before the comparison. A
    // missing file makes canonical fail and is refused.
    const fs::path root = fs::canonical(Paths::applicationDataPath(), ec);
    if (ec) return false;
    const fs::path file = fs::canonical(*path, ec);
    if (ec || !fs::is_regular_file(file, ec)) return false;
    // With root /d, the file /d/a.txt gives "a.txt" and passes, while /e/a.txt gives "../e/a.txt"
    // and is refused.
    const fs::path inside = file.lexically_relative(root);
    return !inside.empty() && *inside.begin() != "..";
}

bool launch(const std::string& url) {
    std::vector<std::string> args = openUrlCommand(url);
    // These pointers lead into the strings of args, so args must stay unchanged until posix_spawnp
    // returns.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // The spawned program's argument array has to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number instead of setting errno, which is
    // why rc goes to strerror.
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        logWarning("Cannot open \"{}\": starting {} failed: {}", url, args[0], std::strerror(rc));
        return false;
    }
    // Reaped on the side so the caller never waits and no zombie is left.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace

bool isOpenableUrl(const std::string& url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    std::string scheme = lowerScheme(url);
    if (scheme == "http" || scheme == "https")
        return url.size() > scheme.size() + 3 && url.compare(scheme.size(), 3, "://") == 0;
    if (scheme == "file") return isDataFile(url);
    return scheme == "mailto" && url.size() > scheme.size() + 1;
}

std::string dataFileUrl(const std::string& relativePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string path = (std::filesystem::path(Paths::applicationDataPath()) / relativePath).string();
    std::string out = "file://";
    // Unsigned bytes keep the table index from going negative: 0xC3 splits into 12 and 3 and
    // becomes "%C3".
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::vector<std::string> openUrlCommand(const std::string& url) {
    return {"xdg-open", url};
}

bool openUrl(const std::string& url) {
    if (url.empty()) {
        logWarning("Refusing to open an empty address");
        return false;
    }
    if (!isOpenableUrl(url)) {
        logWarning("Refusing to open \"{}\": not a well-formed http, https or mailto address, nor a "
                   "file of the game's data",
                   printable(url));
        return false;
    }
    std::function<void(const std::string&)> opener;
    {
        std::lock_guard lock(gMutex);
        // Copied so that the opener runs unlocked and may call setUrlOpener itself.
        opener = gOpener;
    }
    if (opener) {
        opener(url);
        return true;
    }
    return launch(url);
}

void setUrlOpener(std::function<void(const std::string&)> opener) {
    std::lock_guard lock(gMutex);
    gOpener = std::move(opener);
}

} // namespace engine
