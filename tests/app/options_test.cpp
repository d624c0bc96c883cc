/*
 * Checks parseOptions through the exit code, message and options it returns. Code -1 means that
 * parsing found no reason to stop, 0 that help was asked for and 2 that the input was refused. The
 * tests take a full command line, an empty one, and then bad input and the help request.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>

using namespace app;

TEST(Options, ReadsEveryOption) {
    auto r = parseOptions({"--headless", "--seconds", "5", "--time-scale", "2.5", "--seed", "42",
                           "--data-dir", "/tmp/x", "--dump-state", "s.json", "--screenshot", "s.png",
                           "--backend", "https://api.example.org/quill/", "--size", "1080x1920"});
    // An ASSERT, because the optionals dereferenced below may be empty if parsing stopped early.
    ASSERT_EQ(r.exitCode, -1) << r.message;
    EXPECT_TRUE(r.options.headless);
    EXPECT_DOUBLE_EQ(*r.options.seconds, 5.0);
    EXPECT_FLOAT_EQ(r.options.timeScale, 2.5f);
    EXPECT_EQ(*r.options.seed, 42u);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_EQ(r.options.dumpStateFile, "s.json");
    EXPECT_EQ(r.options.screenshotFile, "s.png");
    EXPECT_EQ(r.options.backend, "https://api.example.org/quill/");
    EXPECT_EQ(r.options.size, (std::pair{1080, 1920}));
}

TEST(Options, DefaultsLeaveOptionalsUnset) {
    auto r = parseOptions({});
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.options.headless);
    // Tests whether a value is present, not what it is: a seed of 0 would count as set.
    EXPECT_FALSE(r.options.seconds);
    EXPECT_FALSE(r.options.seed);
    EXPECT_FLOAT_EQ(r.options.timeScale, 1.0f);
    EXPECT_TRUE(r.options.backend.empty());
}

TEST(Options, BadInputStopsWithAMessage) {
    // Several cases are near misses: a backend with http or without its closing slash, a size with
    // a third number, and 50x50, which is well formed but still refused.
    const std::vector<std::vector<std::string>> cases = {{"--frobnicate"},
                                                         {"--seconds", "soon"},
                                                         {"--seconds", "-3"},
                                                         {"--script", "/no/such/file"},
                                                         {"--time-scale", "-1"},
                                                         {"--backend", "http://example.org/quill/"},
                                                         {"--backend", "https://example.org/quill"},
                                                         {"--size", "1080"},
                                                         {"--size", "1080x1920x2"},
                                                         {"--size", "50x50"}};
    for (auto& args : cases) {
        auto r = parseOptions(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.message.find("--help"), std::string::npos) << r.message;
    }
    auto help = parseOptions({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.message.find("--headless"), std::string::npos);
}
