/*
 * Checks the clock in its two modes, following the system or held at a set time, and its
 * conversion between Unix seconds and local calendar fields. The mode and the time zone are static
 * state shared by the whole process, so the fixture puts both back after each test. Conversions
 * use a fixed offset if one is set and otherwise the zone from the environment.
 */
#include "engine/platform/clock.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <ctime>

using namespace engine;
using namespace std::chrono_literals;

class ClockTest : public ::testing::Test {
protected:
    // Without this a fixed time or offset would leak into whichever test runs next.
    void TearDown() override {
        Clock::useSystem();
        Clock::useSystemTimeZone();
    }
};

TEST_F(ClockTest, FixedTimeStaysAndAdvances) {
    Clock::setFixedUtc(1700000000);
    EXPECT_TRUE(Clock::isFixed());
    EXPECT_EQ(Clock::unixSeconds(), 1700000000);
    EXPECT_EQ(Clock::unixSeconds(), 1700000000);
    Clock::advance(90s);
    EXPECT_EQ(Clock::unixSeconds(), 1700000090);
    // Fractions add up between calls: 500 and 400 ms leave the count at 90, and the last 100 ms
    // complete second 91.
    Clock::advance(500ms);
    Clock::advance(400ms);
    EXPECT_EQ(Clock::unixSeconds(), 1700000090); // rounded down, not to nearest
    Clock::advance(100ms);
    EXPECT_EQ(Clock::unixSeconds(), 1700000091);

    // Before 1970 the whole second is still the one below.
    Clock::setFixedUtc(Clock::TimePoint(-1500ms));
    EXPECT_EQ(Clock::unixSeconds(), -2);

    Clock::useSystem();
    EXPECT_FALSE(Clock::isFixed());
    EXPECT_NEAR(static_cast<double>(Clock::unixSeconds()), static_cast<double>(std::time(nullptr)), 5.0);
}

TEST_F(ClockTest, AdvanceFromSystemTimeFixesTheClock) {
    std::int64_t before = Clock::unixSeconds();
    Clock::advance(std::chrono::hours(24));
    EXPECT_TRUE(Clock::isFixed());
    EXPECT_GE(Clock::unixSeconds(), before + 86400);
    // The 5 seconds allow for time passing between reading the clock and advancing it.
    EXPECT_LE(Clock::unixSeconds(), before + 86400 + 5);
}

TEST_F(ClockTest, LocalTimeUsesTheFixedOffset) {
    struct Case {
        std::int64_t unix;
        int offset;
        int year, month, day, hour, minute, weekday;
    };
    // Weekdays count from Sunday as 0, so Thursday 1 January 1970 is 4. In the last row -86400 is
    // midnight UTC on 31 December 1969, and an offset of 60 minutes makes it 01:00.
    const Case cases[] = {
        {0, 0, 1970, 1, 1, 0, 0, 4},
        {1700000000, 0, 2023, 11, 14, 22, 13, 2},
        {1700000000, 180, 2023, 11, 15, 1, 13, 3},   // +03:00 crosses midnight
        {1700000000, -330, 2023, 11, 14, 16, 43, 2}, // -05:30
        {1709164800, 0, 2024, 2, 29, 0, 0, 4},       // leap day
        {-86400, 60, 1969, 12, 31, 1, 0, 3},
    };
    for (const Case& c : cases) {
        Clock::setFixedUtcOffsetMinutes(c.offset);
        LocalTime t = Clock::toLocal(c.unix);
        SCOPED_TRACE(c.unix);
        EXPECT_EQ(t.unixSeconds, c.unix);
        EXPECT_EQ(t.year, c.year);
        EXPECT_EQ(t.month, c.month);
        EXPECT_EQ(t.day, c.day);
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        EXPECT_EQ(t.weekday, c.weekday);
        EXPECT_EQ(t.utcOffsetMinutes, c.offset);
        // The way back needs the same offset still in force, so it is checked before the next case
        // changes it.
        EXPECT_EQ(Clock::fromLocal(t.year, t.month, t.day, t.hour, t.minute, t.second), c.unix);
    }
    Clock::setFixedUtcOffsetMinutes(120);
    Clock::setFixedUtc(1700000000);
    // 22:13 UTC plus two hours is 00:13 on the following day.
    EXPECT_EQ(Clock::localNow().hour, 0);
    EXPECT_EQ(Clock::localNow().day, 15);
    // Fields out of range roll over: 24:00 on the 31st of December is New Year.
    EXPECT_EQ(Clock::fromLocal(2023, 12, 31, 24, 0, 0), Clock::fromLocal(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(Clock::fromLocal(2023, 13, 1, 0, 0, 0), Clock::fromLocal(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(Clock::fromLocal(2024, 0, 1, 0, 0, 0), Clock::fromLocal(2023, 12, 1, 0, 0, 0));
}

TEST_F(ClockTest, SystemTimeZoneComesFromTheEnvironment) {
    EnvGuard env;
    // POSIX gives the offset as what must be added to local time to reach UTC, so east is
    // negative.
    env.set("TZ", "XYZ-3"); // three hours east of UTC, no daylight saving
    // Makes the C library read TZ again after the change.
    tzset();
    LocalTime t = Clock::toLocal(1700000000);
    EXPECT_EQ(t.utcOffsetMinutes, 180);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(Clock::fromLocal(2023, 11, 15, 1, 13, 20), 1700000000);
    env.set("TZ", "UTC0");
    tzset();
    EXPECT_EQ(Clock::toLocal(1700000000).hour, 22);
}
