/*
 * Stands in for the platform's notification service, so a test can choose what the platform
 * reports and read back what the game asked of it.
 */
#pragma once

#include "engine/platform/notification_service.hpp"

#include <string>
#include <vector>

// A notification service that keeps what it is asked: cancelling the scheduled ones empties `sent`.
class RecordingNotifications : public engine::NotificationService {
public:
    struct Sent {
        engine::LocalNotification notification;
        std::string channel;
    };
    std::vector<engine::NotificationChannel> channels;
    std::vector<Sent> sent;
    // Holds the two kinds of cancel call in the order they came; sends and channels are kept in
    // their own lists.
    std::vector<std::string> calls;
    // Tests set sdk and granted beforehand to choose the platform's answers; one granted value
    // serves every permission name.
    int sdk = 0;
    bool granted = false;
    std::vector<std::string> asked;

    void registerChannel(const engine::NotificationChannel& c) override { channels.push_back(c); }
    void cancelAllDisplayed() override { calls.push_back("cancel displayed"); }
    void cancelAllScheduled() override {
        calls.push_back("cancel scheduled");
        sent.clear();
    }
    void send(const engine::LocalNotification& n, const std::string& channel) override {
        sent.push_back({n, channel});
    }
    int androidSdkLevel() const override { return sdk; }
    bool permissionGranted(const std::string&) const override { return granted; }
    void requestPermission(const std::string& p) override { asked.push_back(p); }

    // The notices of that id, as "yyyy-MM-dd HH:mm:ss".
    std::vector<std::string> timesOf(const std::string& id) const {
        // The id is matched against intentData. Times come in sending order, and notices sent
        // before the last cancel of scheduled ones are gone.
        std::vector<std::string> out;
        for (const Sent& s : sent)
            if (s.notification.intentData == id)
                out.push_back(engine::formatLocalTime(s.notification.fireTime));
        return out;
    }
};
