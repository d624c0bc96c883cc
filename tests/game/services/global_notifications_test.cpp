// Local notifications against a recording service, on a pinned clock, time zone and random source.
#include "recording_notifications.hpp"
#include "services_fixture.hpp"

#include "engine/platform/clock.hpp"
#include "engine/platform/notification_service.hpp"
#include "engine/platform/paths.hpp"
#include "game/core/localization_manager.hpp"
#include "game/services/global_notifications.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using RecordingService = RecordingNotifications;

constexpr int kOffsetMinutes = 180; // the tests' own time zone, UTC+3

class NotificationsTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        engine::Clock::setFixedUtcOffsetMinutes(kOffsetMinutes);
        engine::Paths::setApplicationDataPathOverride(CF_DATA_OUT);
        makeRegistry();
    }
    void TearDown() override {
        engine::Paths::setApplicationDataPathOverride("");
        engine::Clock::useSystem();
        engine::Clock::useSystemTimeZone();
        ServicesFixture::TearDown();
    }

    // The component on its first frame at that local time, with an English localization unless
    // told otherwise; each draw gives the next of `draws` (the range's ends by default).
    GlobalNotifications& startAt(int year, int month, int day, int hour, int minute, bool withL10n = true,
                                 int sdk = 0, bool granted = false) {
        engine::Clock::setFixedUtc(engine::Clock::fromLocal(year, month, day, hour, minute, 0));
        if (withL10n) {
            auto& l10n = globalObject->addComponent<LocalizationManager>();
            l10n.supportedLanguages = {Language::English};
            l10n.openDatabase();
            global->L10n = l10n;
        }
        auto& n = globalObject->addComponent<GlobalNotifications>();
        auto s = std::make_unique<RecordingService>();
        service = s.get();
        service->sdk = sdk;
        service->granted = granted;
        n.service = std::move(s);
        n.randomInRange = [this](int min, int max) {
            ranges.emplace_back(min, max);
            return ranges.size() % 2 ? min : max;
        };
        world->tick();
        return n;
    }

    std::string when(const engine::LocalNotification& n) { return engine::formatLocalTime(n.fireTime); }

    RecordingService* service = nullptr;
    std::vector<std::pair<int, int>> ranges;
};

TEST_F(NotificationsTest, AStartAtTenInTheEveningSetsTheSevenReminders) {
    engine::LogCapture log;
    startAt(2024, 5, 14, 22, 0);
    ASSERT_EQ(service->channels.size(), 1u);
    EXPECT_EQ(service->channels[0].id, "default_channel");
    EXPECT_EQ(service->channels[0].name, "Game Notifications");
    EXPECT_EQ(service->channels[0].description, "General notifications");
    EXPECT_EQ(service->channels[0].importance, 3);
    EXPECT_EQ(service->channels[0].lockScreenVisibility, 1);
    EXPECT_EQ(service->calls, (std::vector<std::string>{"cancel displayed", "cancel scheduled"}));
    EXPECT_TRUE(service->asked.empty());

    struct Expected {
        const char* id;
        const char* at;
    };
    // The draws alternate between the ends of 13:00 to 18:00: both ends can come up.
    const Expected expected[] = {
        {"inactive_30m", "2024-05-14 22:30:00"}, {"inactive_d1", "2024-05-15 13:00:00"},
        {"inactive_d2", "2024-05-16 18:00:00"},  {"inactive_d3", "2024-05-17 13:00:00"},
        {"inactive_d4", "2024-05-18 18:00:00"},  {"inactive_d5", "2024-05-19 13:00:00"},
        {"inactive_d6", "2024-05-20 18:00:00"}};
    ASSERT_EQ(service->sent.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        const auto& n = service->sent[i].notification;
        EXPECT_EQ(n.intentData, expected[i].id);
        EXPECT_EQ(when(n), expected[i].at) << expected[i].id;
        EXPECT_EQ(n.title, "Hello, director! \xF0\x9F\x91\x8B");
        EXPECT_EQ(n.text, "Your factory is waiting: the conveyors are ready to roll!");
        EXPECT_EQ(n.smallIcon, "icon_small");
        EXPECT_TRUE(n.autoCancel);
        EXPECT_EQ(service->sent[i].channel, "default_channel");
    }
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>(6, {780, 1080})));
    EXPECT_TRUE(log.contains("[Notifications][Android] Init -> RescheduleInactiveSet()"));
    EXPECT_TRUE(log.contains("[Notifications][Android] Removed ALL scheduled notifications"));
    EXPECT_TRUE(log.contains(
        "[Notifications][Android] SCHEDULE \u2192 id=inactive_30m, fireTime=2024-05-14 22:30:00, "
        "text=\"Your factory is waiting: the conveyors are ready to roll!\""));
    EXPECT_TRUE(
        log.contains("[Notifications][Android] SENT \u2192 id=inactive_d6 via channel=default_channel"));
}

TEST_F(NotificationsTest, TheDaysRunOnAcrossMonthAndYearEnds) {
    struct Case {
        int year, month, day;
        const char* sixth; // the date of inactive_d6
        const char* first; // the date of inactive_d1
    };
    const Case cases[] = {
        {2024, 12, 28, "2025-01-03", "2024-12-29"},
        {2024, 2, 26, "2024-03-03", "2024-02-27"}, // a leap year
        {2023, 2, 26, "2023-03-04", "2023-02-27"},
        {2024, 4, 30, "2024-05-06", "2024-05-01"},
    };
    for (const Case& c : cases) {
        startAt(c.year, c.month, c.day, 9, 15);
        ASSERT_EQ(service->sent.size(), 7u);
        EXPECT_EQ(when(service->sent[1].notification).substr(0, 10), c.first);
        EXPECT_EQ(when(service->sent[6].notification).substr(0, 10), c.sixth);
        world->destroy(*globalObject->getComponent<GlobalNotifications>());
        world->destroy(*globalObject->getComponent<LocalizationManager>());
        world->tick();
    }
}

TEST_F(NotificationsTest, ADelayIsAtLeastOneSecond) {
    GlobalNotifications& n = startAt(2024, 5, 14, 12, 0);
    struct Case {
        int seconds;
        const char* at;
    };
    const Case cases[] = {{0, "2024-05-14 12:00:01"},
                          {1, "2024-05-14 12:00:01"},
                          {2, "2024-05-14 12:00:02"},
                          {90, "2024-05-14 12:01:30"},
                          {-5, "2024-05-14 12:00:01"}};
    for (const Case& c : cases) {
        service->sent.clear();
        n.CreateLocalizedNotification("free_bonus_ready", c.seconds, "coins");
        ASSERT_EQ(service->sent.size(), 1u);
        EXPECT_EQ(when(service->sent[0].notification), c.at) << c.seconds;
    }
    service->sent.clear();
    n.CreateLocalizedNotification("manager_ready", std::chrono::seconds(3600), "rested");
    EXPECT_EQ(when(service->sent[0].notification), "2024-05-14 13:00:00");
    EXPECT_EQ(service->sent[0].notification.text, "rested");

    // An empty prefix cancels nothing; any other cancels everything, the callers' notices too.
    n.RemoveScheduledByPrefix("");
    EXPECT_EQ(service->sent.size(), 1u);
    n.RemoveScheduledByPrefix("inactive_");
    EXPECT_TRUE(service->sent.empty());
}

TEST_F(NotificationsTest, WithoutLocalizationNothingIsScheduled) {
    engine::LogCapture log;
    GlobalNotifications& n = startAt(2024, 5, 14, 12, 0, false);
    EXPECT_TRUE(service->sent.empty());
    EXPECT_EQ(service->calls.back(), "cancel scheduled");
    n.CreateLocalizedNotification("manager_ready", 60, "rested");
    EXPECT_TRUE(service->sent.empty());
    EXPECT_TRUE(
        log.contains(engine::LogLevel::Warning, "[Notifications][Android] G.O or L10n is NULL \u2192 skip"));
}

TEST_F(NotificationsTest, AndroidThirteenAsksForThePermissionUntilGiven) {
    struct Case {
        int sdk;
        bool granted;
        bool asks;
    };
    for (const Case& c : {Case{33, false, true}, Case{33, true, false}, Case{32, false, false}}) {
        startAt(2024, 5, 14, 12, 0, false, c.sdk, c.granted);
        EXPECT_EQ(service->asked.size(), c.asks ? 1u : 0u) << c.sdk << c.granted;
        if (c.asks) {
            EXPECT_EQ(service->asked[0], "android.permission.POST_NOTIFICATIONS");
        }
        world->destroy(*globalObject->getComponent<GlobalNotifications>());
        world->tick();
    }
}

} // namespace
