/*
 * Writes notification requests to the log in place of showing them, and formats local times as
 * text for those log lines. Nothing is remembered between calls, so cancelling has nothing to
 * undo.
 */
#include "engine/platform/notification_service.hpp"

#include "engine/core/log.hpp"

#include <fmt/format.h>

namespace engine {

void LoggingNotificationService::registerChannel(const NotificationChannel& channel) {
    logInfo("[Notifications] no system notifications on this build; channel {} kept in the log", channel.id);
}

void LoggingNotificationService::cancelAllDisplayed() {
    logInfo("[Notifications] cancel every displayed notification");
}

void LoggingNotificationService::cancelAllScheduled() {
    logInfo("[Notifications] cancel every scheduled notification");
}

void LoggingNotificationService::send(const LocalNotification& n, const std::string& channelId) {
    logInfo("[Notifications] would show \"{}\" / \"{}\" at {} ({}, {})", n.title, n.text,
            formatLocalTime(n.fireTime), n.intentData, channelId);
}

std::string formatLocalTime(const LocalTime& t) {
    // Zero padding keeps the columns aligned: year 2024, month 3, day 7, 9 hours, 5 minutes, 0
    // seconds gives "2024-03-07 09:05:00".
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute,
                       t.second);
}

} // namespace engine
