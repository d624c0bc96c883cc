/*
 * Keeps a random identifier in a file of the persistent data folder and remembers it for the
 * process. deviceId asks loadOrCreateDeviceId only when the folder changes or nothing is cached;
 * that reads and checks the file, and otherwise makes and writes a new id. The cached id and
 * folder change together under one mutex.
 */
#include "engine/platform/device_id.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

namespace engine {

namespace {

constexpr std::size_t kIdLength = 32;

bool isValidId(const std::string& id) {
    if (id.size() != kIdLength) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string freshId() {
    std::random_device device;
    std::string id;
    static constexpr char kHex[] = "0123456789abcdef";
    // Four 32-bit draws give eight digits each, highest nibble first, which makes the 32 that
    // isValidId demands.
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = device();
        for (int nibble = 7; nibble >= 0; --nibble)
            id += kHex[(bits >> (nibble * 4)) & 0xF];
    }
    return id;
}

std::string readTrimmed(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // writeAtomically ends the file with a newline; left in place, it would make 33 characters and
    // fail the length check.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Written to a side file and renamed over, so a crash never leaves a half-written id.
bool writeAtomically(const std::string& file, const std::string& id) {
    // The process id keeps two processes from sharing a side file, and staying in the same folder
    // lets the rename replace the target in one step.
    std::string temp = file + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << id << '\n';
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) std::remove(temp.c_str());
    return !ec;
}

std::mutex gMutex;
std::string gCachedFolder;
std::string gCachedId;

} // namespace

std::string loadOrCreateDeviceId(const std::string& folder) {
    std::string file = folder + "/device_id";
    std::string id = readTrimmed(file);
    if (isValidId(id)) return id;
    if (std::filesystem::exists(file))
        logWarning("The device id file \"{}\" is not valid; making a new id", file);
    id = freshId();
    // A failed write still returns the new id. deviceId then caches it for this process, but a
    // later run finds no valid file and makes another.
    if (!writeAtomically(file, id)) logWarning("Cannot write the device id file \"{}\"", file);
    return id;
}

std::string deviceId() {
    std::string folder = Paths::persistentDataPath();
    std::lock_guard lock(gMutex);
    if (folder != gCachedFolder || gCachedId.empty()) {
        gCachedId = loadOrCreateDeviceId(folder);
        gCachedFolder = folder;
    }
    return gCachedId;
}

} // namespace engine
