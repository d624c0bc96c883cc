/*
 * Checks which addresses openUrl passes on and how the system opener is started. The fixture swaps
 * in a recording opener, so its tests see what would be opened without launching anything. The
 * OpenUrlLaunch tests do without it and put their own folder on PATH to exercise the real launch.
 * Web and mail addresses are judged by their text, while file addresses must also lead to an
 * existing file inside the data folder.
 */
#include "engine/core/log.hpp"
#include "engine/platform/open_url.hpp"
#include "engine/platform/paths.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

using namespace engine;

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUrlOpener([this](const std::string& url) { opened.push_back(url); });
    }
    // The opener captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { setUrlOpener(nullptr); }
    std::vector<std::string> opened;
};

TEST_F(OpenUrlTest, OpensOnlyWebAndMailAddresses) {
    struct Case {
        std::string url;
        bool opens;
    };
    // The scheme is matched without regard to case and needs something after it. Spaces and line
    // breaks are refused, and so is --help, which a command could take for an option.
    const Case cases[] = {
        {"https://example.com/page?a=1&b=2", true},
        {"http://example.com", true},
        {"HTTPS://example.com", true},
        {"mailto:support@example.com?subject=Hi", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"example.com", false},
        {"--help", false},
        {"https:", false},
        {"https://", false},
        {"mailto:", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nfake log line", false},
        {"https://example.com/;rm${IFS}-rf${IFS}~", true}, // harmless: it is one argument, no shell reads it
    };
    for (const Case& c : cases) {
        opened.clear();
        LogCapture log;
        EXPECT_EQ(openUrl(c.url), c.opens) << c.url;
        if (c.opens) {
            EXPECT_EQ(opened, std::vector<std::string>{c.url});
        } else {
            EXPECT_TRUE(opened.empty()) << c.url;
            EXPECT_EQ(log.count(LogLevel::Warning), 1) << c.url;
            // A refused address may hold a newline, and copied as it is it would start a line of
            // its own in the log.
            for (const LogLine& line : log.lines())
                EXPECT_EQ(line.text.find('\n'), std::string::npos);
        }
    }
}

TEST_F(OpenUrlTest, CommandIsAnArgumentVector) {
    // The quotes and $( ) come through unescaped because the address is one element of the vector
    // and is not parsed as a command line.
    std::string url = "https://example.com/x;$(reboot)'\"";
    EXPECT_EQ(openUrlCommand(url), (std::vector<std::string>{"xdg-open", url}));
}

TEST(OpenUrlLaunch, StartsTheOpenerWithTheAddressAsOneArgument) {
    // A stand-in opener on PATH records what it was given.
    TempDir temp;
    std::string script = temp.path() + "/xdg-open";
    std::string record = temp.path() + "/args";
    // The script writes the argument count and then each argument to a .part file, and renames it
    // when done. The record therefore appears complete, and the wait below cannot read half of it.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << record << ".part\"\nmv \""
                          << record << ".part\" \"" << record << "\"\n";
    chmod(script.c_str(), 0755);
    EnvGuard env;
    env.set("PATH", temp.path() + ":/usr/bin:/bin");

    std::string url = "https://example.com/a;touch${IFS}" + temp.path() + "/pwned&x=$(id)`id`";
    ASSERT_TRUE(openUrl(url));
    // The opener runs as a separate process and may still be busy when openUrl returns, so wait up
    // to 500 times 10 ms, or 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    // Had a shell read the address, its touch command would have created this file.
    EXPECT_FALSE(std::filesystem::exists(temp.path() + "/pwned"));
}

TEST(OpenUrlLaunch, MissingOpenerIsAWarningNotACrash) {
    TempDir temp;
    EnvGuard env;
    // The folder is empty, so no opener can be found.
    env.set("PATH", temp.path());
    LogCapture log;
    EXPECT_FALSE(openUrl("https://example.com"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "xdg-open"));
}

// Of the local addresses, only existing files inside the game's installed data open.
TEST_F(OpenUrlTest, OpensFilesOfTheGamesDataAndNoOtherLocalFile) {
    TempDir temp;
    namespace fs = std::filesystem;
    const fs::path data = fs::path(temp.path()) / "share";
    fs::create_directories(data / "privacy");
    std::ofstream(data / "privacy" / "policy page.html") << "<html></html>";
    std::ofstream(fs::path(temp.path()) / "secret.txt") << "x";
    // The link lies inside the data folder but leads out of it, so comparing the path's text is
    // not enough: the target has to be resolved.
    fs::create_symlink(fs::path(temp.path()) / "secret.txt", data / "privacy" / "link.html");
    Paths::setApplicationDataPathOverride(data.string());

    const std::string page = dataFileUrl("privacy/policy page.html");
    EXPECT_EQ(page.find(' '), std::string::npos) << "spaces are encoded: " << page;
    struct Case {
        std::string url;
        bool opens;
    };
    const Case cases[] = {
        {page, true},
        {"file://localhost" + page.substr(7), true},
        {dataFileUrl("privacy/missing.html"), false},
        {dataFileUrl("privacy"), false},                  // a folder
        {dataFileUrl("privacy/../../secret.txt"), false}, // outside, by ".."
        {dataFileUrl("privacy/link.html"), false},        // outside, by a link
        {"file://" + temp.path() + "/secret.txt", false},
        {"file://otherhost" + page.substr(7), false},
        {"file:" + page.substr(7), false},
        {page.substr(0, page.size() - 5) + "%zz", false},      // a broken escape
        {page.substr(0, page.size() - 5) + "%0a.html", false}, // a control character
    };
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_EQ(openUrl(c.url), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    }
    Paths::setApplicationDataPathOverride("");
}
