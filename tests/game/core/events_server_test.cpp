/*
 * Checks how EventsServer passes events to the listeners of the matching host component on the
 * same object. The fixture registers a template, bus() builds an object from it, and the tests
 * then add listeners, invoke events and compare what was heard with the captured log. The trace
 * line of an event is written before its listeners run, and an event type without a host ends in
 * an exception.
 */
#include "game/core/events_server.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The global object with a server and, when asked for, a host of player events.
class EventsServerTest : public ::testing::Test {
protected:
    // The template reads withPlayerHost when an object is built, not here, so a test can still
    // change it before it calls bus().
    void SetUp() override {
        world.registerTemplate("Bus", [this](engine::GameObject& root) {
            root.addComponent<EventsServer>().debugTrace = true;
            if (withPlayerHost) root.addComponent<PlayerEventHost>().invoker = "LevelUp";
        });
    }
    // Every call builds another object, so a test calls this once and keeps the reference.
    EventsServer& bus() { return *world.instantiate("Bus").getComponent<EventsServer>(); }

    bool withPlayerHost = true;
    engine::World world;
    engine::LogCapture log;
};

TEST_F(EventsServerTest, TheTraceLineComesBeforeTheListenersInTheirOrder) {
    EventsServer& server = bus();
    std::vector<std::string> seen;
    // Filled by the first listener only, with whether the trace line was already in the log when
    // it ran.
    std::vector<bool> tracedBefore;
    server.AddListener<PlayerEvent>([&](const PlayerEvent& e) {
        seen.push_back("first " + std::to_string(e.level));
        tracedBefore.push_back(
            log.contains(engine::LogLevel::Info, "EVENT: PlayerEvent\nname: NewLevel   level: 3   "));
    });
    server.AddListener<PlayerEvent>(
        [&](const PlayerEvent& e) { seen.push_back("second " + std::to_string(e.level)); });

    PlayerEvent event;
    event.level = 3;
    server.Invoke(event);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 3", "second 3"}));

    // Without the trace nothing is written, and the listeners still run.
    log.clear();
    server.debugTrace = false;
    server.Invoke(event);
    EXPECT_FALSE(log.contains("EVENT:"));
    // Two listeners heard two events each, which makes four entries.
    EXPECT_EQ(seen.size(), 4u);
    // The second value is false because the log was cleared and the trace switched off before the
    // second event.
    EXPECT_EQ(tracedBefore, (std::vector<bool>{true, false}));
}

TEST_F(EventsServerTest, ARemovedListenerHearsNoMore) {
    EventsServer& server = bus();
    int heard = 0;
    // The returned id is what RemoveListener needs to find this listener again.
    const int id = server.AddListener<PlayerEvent>([&](const PlayerEvent&) { ++heard; });
    server.Invoke(PlayerEvent{});
    server.RemoveListener<PlayerEvent>(id);
    server.Invoke(PlayerEvent{});
    EXPECT_EQ(heard, 1);
}

TEST_F(EventsServerTest, AnEventTypeWithoutAHostFailsAndAddsNothing) {
    EventsServer& server = bus();
    auto& playerHost = *server.gameObject().getComponent<PlayerEventHost>();
    try {
        server.AddListener<TestEvent>([](const TestEvent&) {});
        FAIL() << "no host, yet the listener was taken";
    } catch (const EventsServerException& e) {
        EXPECT_STREQ(e.what(), "Event host of TestEvent is not detected");
    }
    // The host of the other event type must not have taken the listener.
    EXPECT_TRUE(playerHost.listeners.empty());
    EXPECT_THROW(server.Invoke(TestEvent{}), EventsServerException);
    EXPECT_THROW(server.RemoveListener<TestEvent>(1), EventsServerException);
    // The trace is on in this fixture, so its absence shows that the host is looked up before
    // anything is written.
    EXPECT_FALSE(log.contains("EVENT: TestEvent"));
}

TEST_F(EventsServerTest, TestEventsTraceTheirPhase) {
    // A template of its own is needed, because the one from SetUp has no host for TestEvent.
    world.registerTemplate("TestBus", [](engine::GameObject& object) {
        object.addComponent<EventsServer>().debugTrace = true;
        object.addComponent<TestEventHost>().invoker = "Phases";
    });
    auto& server = *world.instantiate("TestBus").getComponent<EventsServer>();
    std::vector<std::string> phases;
    server.AddListener<TestEvent>([&](const TestEvent& e) { phases.push_back(e.phase); });
    TestEvent ended;
    ended.phase = "ended";
    // An event left as constructed has the phase "began".
    server.Invoke(TestEvent{});
    server.Invoke(ended);
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "EVENT: TestEvent\nphase: began   "));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "EVENT: TestEvent\nphase: ended   "));
}

TEST_F(EventsServerTest, AHostWithoutInvokerIsReportedWhenCreated) {
    // Has to come before bus(), or the object would already have a host with its invoker set.
    withPlayerHost = false;
    EventsServer& server = bus();
    // Nothing sets the invoker here, and the error names the event type so that the incomplete
    // host can be found.
    server.gameObject().addComponent<PlayerEventHost>();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Invoker is not defined for event 'PlayerEvent'"));
}

} // namespace
