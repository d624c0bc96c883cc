/*
 * Sets the game's local reminders anew at each start and passes single notices to the platform's
 * notification service. Startup asks for the permission, registers the channel, clears what is on
 * display and then replaces what is scheduled: one reminder after 30 minutes and one on each of
 * the next six days. A notice given as a delay is first turned into a local time; both kinds end
 * in CreateAndroidNotification, which adds the localized title and sends it. Without the
 * localization manager nothing is scheduled.
 */
#include "game/services/global_notifications.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/random.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"

#include <fmt/format.h>

namespace {

constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";
constexpr int kAndroid12Sdk = 32;
constexpr int kFirstReminderSeconds = 1800;
constexpr int kReminderDays = 6;
constexpr int kReminderFromHour = 13;
constexpr int kReminderToHour = 18;
constexpr const char* kWavingHand = "\xF0\x9F\x91\x8B"; // U+1F44B

LocalizationManager* localization() {
    return G::O ? G::O->L10n.get() : nullptr;
}

// Goes to a timestamp and back, so the result is a complete local time. Fields out of range rely
// on fromLocal to carry them over: near a month's end RescheduleInactiveSet passes a day such as
// 28 + 6 = 34.
engine::LocalTime localAt(const engine::LocalTime& day, int hour, int minute) {
    return engine::Clock::toLocal(engine::Clock::fromLocal(day.year, day.month, day.day, hour, minute, 0));
}

} // namespace

void GlobalNotifications::start() {
    RequestAndroid13Permission();
    // The channel has to exist before RescheduleInactiveSet sends to it: since Android 8 a notice
    // on an unregistered channel is not shown.
    service->registerChannel({kChannelId, "Game Notifications", "General notifications", 3, 1});
    service->cancelAllDisplayed();
    engine::logInfo("[Notifications][Android] Init -> RescheduleInactiveSet()");
    RescheduleInactiveSet();
}

void GlobalNotifications::RequestAndroid13Permission() {
    if (AndroidVersionIs13OrHigher() && !service->permissionGranted(kPermission))
        service->requestPermission(kPermission);
}

bool GlobalNotifications::AndroidVersionIs13OrHigher() const {
    return service->androidSdkLevel() > kAndroid12Sdk;
}

void GlobalNotifications::RescheduleInactiveSet() {
    RemoveScheduledByPrefix("inactive_");
    LocalizationManager* l10n = localization();
    if (!l10n) return;
    std::string body;
    try {
        // Read once, ahead of the loop, so all seven reminders carry the same text. The old set is
        // already cancelled here, so a missing text leaves no reminders at all.
        body = l10n->GetText("push_reminder_text");
    } catch (const std::exception& e) {
        engine::logWarning("[Notifications] No reminder text, no reminders: {}", e.what());
        return;
    }
    CreateLocalizedNotification("inactive_30m", kFirstReminderSeconds, body);
    const engine::LocalTime today = engine::Clock::localNow();
    for (int n = 1; n <= kReminderDays; ++n) {
        // Noon of the day n days on: no clock change moves it to another date.
        const engine::LocalTime day =
            localAt(engine::LocalTime{0, today.year, today.month, today.day + n}, 12, 0);
        CreateAndroidNotification(fmt::format("{}d{}", "inactive_", n),
                                  GetRandomTimeInRange(day, kReminderFromHour, kReminderToHour), body);
    }
}

engine::LocalTime GlobalNotifications::GetRandomTimeInRange(const engine::LocalTime& day, int hStart,
                                                            int hEnd) {
    // Minutes since midnight: hours 13 and 18 give 780 to 1080, and a draw of 815 becomes 13:35.
    // rangeInt is passed to + 1 so that hEnd:00 can be drawn too, while randomInRange includes its
    // max.
    const int from = hStart * 60, to = hEnd * 60;
    const int minute = randomInRange ? randomInRange(from, to) : engine::Random::rangeInt(from, to + 1);
    return localAt(day, minute / 60, minute % 60);
}

void GlobalNotifications::CreateLocalizedNotification(const std::string& id, std::chrono::seconds delay,
                                                      const std::string& bodyText) {
    CreateAndroidNotification(id, engine::Clock::toLocal(engine::Clock::unixSeconds() + delay.count()),
                              bodyText);
}

void GlobalNotifications::CreateLocalizedNotification(const std::string& id, int delaySeconds,
                                                      const std::string& bodyText) {
    CreateLocalizedNotification(id, std::chrono::seconds(delaySeconds < 2 ? 1 : delaySeconds), bodyText);
}

void GlobalNotifications::CreateAndroidNotification(const std::string& id, const engine::LocalTime& fireTime,
                                                    const std::string& bodyText) {
    engine::logInfo("[Notifications][Android] SCHEDULE \u2192 id={}, fireTime={}, text=\"{}\"", id,
                    engine::formatLocalTime(fireTime), bodyText);
    LocalizationManager* l10n = localization();
    if (!l10n) {
        engine::logWarning("[Notifications][Android] G.O or L10n is NULL \u2192 skip");
        return;
    }
    engine::LocalNotification n;
    try {
        // The title is read for each notice, so a missing one skips that notice alone; the caller
        // is not told.
        n.title = l10n->GetText("push_title") + " " + kWavingHand;
    } catch (const std::exception& e) {
        engine::logWarning("[Notifications] No title text, {} is not scheduled: {}", id, e.what());
        return;
    }
    n.text = bodyText;
    n.smallIcon = "icon_small";
    n.fireTime = fireTime;
    n.autoCancel = true;
    n.intentData = id;
    service->send(n, kChannelId);
    engine::logInfo("[Notifications][Android] SENT \u2192 id={} via channel={}", id, kChannelId);
}

void GlobalNotifications::RemoveScheduledByPrefix(const std::string& prefix) {
    if (prefix.empty()) return;
    service->cancelAllScheduled();
    engine::logInfo("[Notifications][Android] Removed ALL scheduled notifications");
}
