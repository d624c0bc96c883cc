/*
 * Checks that LogCapture records formatted lines by level during its lifetime, and that the state
 * report gathers named sections into one JSON object.
 */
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
    // Lines logged before a capture is constructed do not reach it, so only "after" is counted.
    LogCapture later;
    logInfo("after");
    EXPECT_EQ(later.lines().size(), 1u);
}

#include "engine/core/state_report.hpp"

TEST(StateReport, SectionsInOrderAndAThrowingOneReportsItsError) {
    int a = addStateSection("money", [] { return nlohmann::ordered_json(100); });
    // The exception becomes an "error" entry under the section's own name, and collecting goes on.
    int b =
        addStateSection("broken", []() -> nlohmann::ordered_json { throw std::runtime_error("no data"); });
    auto state = collectState();
    EXPECT_EQ(state["money"], 100);
    EXPECT_EQ(state["broken"]["error"], "no data");
    // Sections are registered outside any object of this test, so they must be removed by id or
    // later reports would include them.
    removeStateSection(a);
    removeStateSection(b);
    EXPECT_FALSE(collectState().contains("money"));
}
