#pragma once

#include "engine/platform/clock.hpp"
#include "engine/platform/notification_service.hpp"
#include "game/core/vorn_behavior.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The game's local notifications: at every start it cancels what is scheduled and sets the
// reminders that call the player back after 30 minutes and on each of the next six afternoons; the
// other subsystems ask for their own notices. Reached as G::O->globalNotifications.
class GlobalNotifications : public VornBehavior {
public:
    static constexpr const char* kChannelId = "default_channel";

    // The platform's notification service; on this build it only writes to the log.
    std::unique_ptr<engine::NotificationService> service =
        std::make_unique<engine::LoggingNotificationService>();
    // An integer from min to max, both included.
    std::function<int(int min, int max)> randomInRange;

    // Schedules the notice `id` for now + delay, whole seconds.
    void CreateLocalizedNotification(const std::string& id, std::chrono::seconds delay,
                                     const std::string& bodyText);
    // The same, where a delay below 2 s becomes 1 s.
    void CreateLocalizedNotification(const std::string& id, int delaySeconds, const std::string& bodyText);
    void CreateAndroidNotification(const std::string& id, const engine::LocalTime& fireTime,
                                   const std::string& bodyText);
    // Any non-empty prefix cancels every scheduled notification of the game.
    void RemoveScheduledByPrefix(const std::string& prefix);
    void RescheduleInactiveSet();
    // That day (of `day`) at a uniformly drawn minute from hStart:00 to hEnd:00, both included.
    engine::LocalTime GetRandomTimeInRange(const engine::LocalTime& day, int hStart, int hEnd);
    void RequestAndroid13Permission();
    bool AndroidVersionIs13OrHigher() const;

protected:
    void start() override;
};
