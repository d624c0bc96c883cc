#include "game/services/global_notifications.hpp"

// Notifications are not built yet.
void GlobalNotifications::CreateLocalizedNotification(const std::string& /*id*/, double /*delay*/,
                                                      const std::string& /*bodyText*/) {}
