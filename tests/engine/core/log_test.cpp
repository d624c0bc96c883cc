#include "engine/core/log.hpp"

#include <gtest/gtest.h>

using namespace engine;

TEST(Log, CaptureSeesLinesWhileAlive) {
    {
        LogCapture capture;
        logWarning("value {}", 42);
        logError("broken");
        EXPECT_TRUE(capture.contains(LogLevel::Warning, "value 42"));
        EXPECT_FALSE(capture.contains(LogLevel::Info, "value 42"));
        EXPECT_EQ(capture.count(LogLevel::Error), 1);
    }
    LogCapture later;
    logInfo("after");
    EXPECT_EQ(later.lines().size(), 1u);
}
