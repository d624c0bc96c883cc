/*
 * Reads the wall clock and converts between Unix seconds and calendar fields, with an optional
 * fixed time and an optional fixed UTC offset in place of the system's. The time override feeds
 * utcNow, and through it unixSeconds and localNow; the offset override steers toLocal and
 * fromLocal. With no offset set, both conversions use the C library's time zone rules.
 */
#include "engine/platform/clock.hpp"

#include <ctime>
#include <mutex>
#include <optional>

namespace engine {

namespace {

// Guards both overrides. It is not recursive, so no function here calls another Clock function
// while holding it.
std::mutex gMutex;
std::optional<Clock::TimePoint> gFixedTime;
std::optional<int> gFixedOffset;

LocalTime fromTm(std::int64_t unixSeconds, const std::tm& tm, int offsetMinutes) {
    LocalTime out;
    out.unixSeconds = unixSeconds;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.weekday = tm.tm_wday;
    out.utcOffsetMinutes = offsetMinutes;
    return out;
}

// Reads the fields as UTC. Month 14 of 2023 gives y = 2024 and m = 1, so February 2024; days and
// smaller units are added as plain amounts and may exceed their usual range.
std::int64_t civilToUnix(int year, int month, int day, int hour, int minute, int second) {
    // Normalise the month so that rolling over works as mktime does.
    std::int64_t y = year + (month - 1) / 12;
    int m = (month - 1) % 12;
    // Division truncates towards zero, so month 0 arrives as m = -1 with the year unchanged; this
    // makes it December of the year before.
    if (m < 0) {
        m += 12;
        --y;
    }
    using namespace std::chrono;
    sys_days date = sys_days(std::chrono::year(static_cast<int>(y)) / (m + 1) / 1) + days(day - 1);
    return date.time_since_epoch().count() * 86400LL + hour * 3600LL + minute * 60LL + second;
}

} // namespace

Clock::TimePoint Clock::utcNow() {
    std::lock_guard lock(gMutex);
    return gFixedTime ? *gFixedTime : std::chrono::system_clock::now();
}

std::int64_t Clock::unixSeconds() {
    // Flooring matters before 1970: half a second before the epoch gives -1, not 0.
    return std::chrono::floor<std::chrono::seconds>(utcNow()).time_since_epoch().count();
}

LocalTime Clock::localNow() {
    return toLocal(unixSeconds());
}

LocalTime Clock::toLocal(std::int64_t unixSeconds) {
    std::optional<int> offset;
    {
        std::lock_guard lock(gMutex);
        offset = gFixedOffset;
    }
    std::tm tm{};
    if (offset) {
        // Shifting the instant and reading it as UTC yields local fields: second 0 with offset 120
        // reads 02:00. The result keeps the unshifted seconds.
        std::time_t shifted = static_cast<std::time_t>(unixSeconds + *offset * 60LL);
        gmtime_r(&shifted, &tm);
        return fromTm(unixSeconds, tm, *offset);
    }
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    localtime_r(&t, &tm);
    return fromTm(unixSeconds, tm, static_cast<int>(tm.tm_gmtoff / 60));
}

std::int64_t Clock::fromLocal(int year, int month, int day, int hour, int minute, int second) {
    std::optional<int> offset;
    {
        std::lock_guard lock(gMutex);
        offset = gFixedOffset;
    }
    if (offset) return civilToUnix(year, month, day, hour, minute, second) - *offset * 60LL;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1; // let the zone rules decide
    return static_cast<std::int64_t>(std::mktime(&tm));
}

void Clock::setFixedUtc(std::int64_t unixSeconds) {
    setFixedUtc(TimePoint(std::chrono::seconds(unixSeconds)));
}

void Clock::setFixedUtc(TimePoint time) {
    std::lock_guard lock(gMutex);
    gFixedTime = time;
}

void Clock::advance(std::chrono::system_clock::duration by) {
    std::lock_guard lock(gMutex);
    if (!gFixedTime) gFixedTime = std::chrono::system_clock::now();
    *gFixedTime += by;
}

void Clock::useSystem() {
    std::lock_guard lock(gMutex);
    gFixedTime.reset();
}

bool Clock::isFixed() {
    std::lock_guard lock(gMutex);
    return gFixedTime.has_value();
}

void Clock::setFixedUtcOffsetMinutes(int minutes) {
    std::lock_guard lock(gMutex);
    gFixedOffset = minutes;
}

void Clock::useSystemTimeZone() {
    std::lock_guard lock(gMutex);
    gFixedOffset.reset();
}

} // namespace engine
