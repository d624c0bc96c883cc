/*
 * Checks that a device id is created on first use, stored in the given folder and returned
 * unchanged afterwards. A valid id is 32 lower-case hex digits, written to the file with a
 * newline. Each test works in a temporary folder and compares the returned id with the file's raw
 * contents.
 */
#include "engine/core/log.hpp"
#include "engine/platform/device_id.hpp"
#include "engine/platform/paths.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;

namespace {

// A file that cannot be opened reads as an empty string, so a missing one fails the comparison
// instead of throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool looksLikeId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

TEST(DeviceId, MadeOnceAndKeptInTheFolder) {
    TempDir temp;
    std::string first = loadOrCreateDeviceId(temp.path());
    EXPECT_TRUE(looksLikeId(first)) << first;
    EXPECT_EQ(readFile(temp.path() + "/device_id"), first + "\n");
    // A later run reads the same file.
    EXPECT_EQ(loadOrCreateDeviceId(temp.path()), first);

    // A second folder gets its own id, so the value cannot be one fixed for the machine.
    TempDir other;
    EXPECT_NE(loadOrCreateDeviceId(other.path()), first);
}

TEST(DeviceId, CorruptOrEmptyFileIsReplaced) {
    // One case each for empty, wrong text, one digit short, right length with a letter outside
    // hex, and one digit too long.
    for (const std::string& content : {std::string(), std::string("not an id\n"), std::string(31, 'a'),
                                       std::string(32, 'g'), std::string(33, 'a')}) {
        TempDir temp;
        std::ofstream(temp.path() + "/device_id") << content;
        LogCapture log;
        std::string id = loadOrCreateDeviceId(temp.path());
        EXPECT_TRUE(looksLikeId(id)) << "content: " << content;
        EXPECT_EQ(readFile(temp.path() + "/device_id"), id + "\n");
        EXPECT_TRUE(log.contains(LogLevel::Warning, "not valid"));
        // Asking again must return the replacement, which shows that what was written passes the
        // same check.
        EXPECT_EQ(loadOrCreateDeviceId(temp.path()), id);
    }
}

TEST(DeviceId, ReadsAnIdWrittenByHand) {
    TempDir temp;
    // A Windows line ending after the digits is dropped and does not make the id invalid.
    std::ofstream(temp.path() + "/device_id") << "0123456789abcdef0123456789abcdef\r\n";
    EXPECT_EQ(loadOrCreateDeviceId(temp.path()), "0123456789abcdef0123456789abcdef");
}

TEST(DeviceId, GlobalIdLivesInThePersistentFolder) {
    TempDir temp;
    Paths::setPersistentDataPathOverride(temp.path() + "/data");
    std::string id = deviceId();
    EXPECT_EQ(deviceId(), id);
    EXPECT_EQ(readFile(temp.path() + "/data/device_id"), id + "\n");
    // The override belongs to the process, so it is cleared before later tests ask for the folder.
    Paths::setPersistentDataPathOverride("");
}
