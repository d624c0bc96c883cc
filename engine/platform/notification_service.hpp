#pragma once

#include "engine/platform/clock.hpp"

#include <string>

namespace engine {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;           // the platform's default importance
    int lockScreenVisibility = 1; // the whole notification shows on the lock screen
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    LocalTime fireTime;
    bool autoCancel = true;
    std::string intentData; // handed back to the game when the player opens it
};

// The platform's local notifications, with its runtime permission and version queries.
class NotificationService {
public:
    virtual ~NotificationService() = default;
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    virtual void cancelAllDisplayed() = 0;
    virtual void cancelAllScheduled() = 0;
    virtual void send(const LocalNotification& notification, const std::string& channelId) = 0;
    // 0 where the platform is not Android.
    virtual int androidSdkLevel() const = 0;
    virtual bool permissionGranted(const std::string& permission) const = 0;
    virtual void requestPermission(const std::string& permission) = 0;
};

// This build has no system notifications: each call is written to the log instead.
class LoggingNotificationService : public NotificationService {
public:
    void registerChannel(const NotificationChannel& channel) override;
    void cancelAllDisplayed() override;
    void cancelAllScheduled() override;
    void send(const LocalNotification& notification, const std::string& channelId) override;
    int androidSdkLevel() const override { return 0; }
    bool permissionGranted(const std::string&) const override { return true; }
    void requestPermission(const std::string&) override {}
};

// "yyyy-MM-dd HH:mm:ss".
std::string formatLocalTime(const LocalTime& time);

} // namespace engine
