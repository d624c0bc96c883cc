#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// An instant as a calendar date and time in the local time zone.
struct LocalTime {
    std::int64_t unixSeconds = 0;
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4; // 0 Sunday to 6 Saturday
    int utcOffsetMinutes = 0;
};

// Wall-clock time. Tests and scripted runs can fix the time and the local offset.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint utcNow();
    static std::int64_t unixSeconds(); // whole seconds, rounded down
    static LocalTime localNow();

    static LocalTime toLocal(std::int64_t unixSeconds);
    // The instant of a local date and time; month 1 to 12. Out-of-range fields roll over.
    static std::int64_t fromLocal(int year, int month, int day, int hour, int minute, int second);

    static void setFixedUtc(std::int64_t unixSeconds);
    static void setFixedUtc(TimePoint time);
    // Moves a fixed clock on; a clock that follows the system is fixed at its current time first.
    static void advance(std::chrono::system_clock::duration by);
    static void useSystem();
    static bool isFixed();

    // A fixed offset in place of the system's time zone (no daylight saving).
    static void setFixedUtcOffsetMinutes(int minutes);
    static void useSystemTimeZone();
};

} // namespace engine
