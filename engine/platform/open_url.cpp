#include "engine/platform/open_url.hpp"

#include "engine/core/log.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <mutex>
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

bool launch(const std::string& url) {
    std::vector<std::string> args = openUrlCommand(url);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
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
    return scheme == "mailto" && url.size() > scheme.size() + 1;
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
        logWarning("Refusing to open \"{}\": not a well-formed http, https or mailto address",
                   printable(url));
        return false;
    }
    std::function<void(const std::string&)> opener;
    {
        std::lock_guard lock(gMutex);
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
