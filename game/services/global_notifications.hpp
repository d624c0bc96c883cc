#pragma once

#include "game/core/vorn_behavior.hpp"

#include <string>

// Local notifications of the platform.
class GlobalNotifications : public VornBehavior {
public:
    // Schedules the notification `id` with a localized body after `delay` seconds.
    virtual void CreateLocalizedNotification(const std::string& id, double delay,
                                             const std::string& bodyText);
};
