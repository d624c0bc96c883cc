/*
 * Pins down how Event calls its handlers and how a Subscription token controls a handler's
 * lifetime. Subscribing returns a token, and the handler stays registered until that token is
 * reset or destroyed. The later tests change the set of handlers while invoke is running, which is
 * where the ordering rules matter.
 */
#include "engine/core/event.hpp"

#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Event;
using engine::Subscription;

TEST(Event, HandlersRunInTheOrderTheySubscribedAndAThrowEndsOnlyItsOwn) {
    Event<int> event;
    std::vector<std::string> calls;
    Subscription a = event.subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    // The throwing handler sits between two others, so the test sees both that the earlier one ran
    // and that the later one still does.
    Subscription b = event.subscribe([](int) { throw std::runtime_error("boom"); });
    Subscription c = event.subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    engine::LogCapture log;
    event.invoke(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "c7"}));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "boom"));
}

TEST(Event, ASubscriptionEndsWithItsToken) {
    Event<> event;
    int calls = 0;
    {
        Subscription s = event.subscribe([&] { ++calls; });
        event.invoke();
        // Moving hands the registration over: the handler still runs once per invoke, and it now
        // ends with the new token.
        Subscription moved = std::move(s);
        event.invoke();
    }
    event.invoke();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(event.empty());

    Subscription reset = event.subscribe([&] { ++calls; });
    reset.reset();
    event.invoke();
    EXPECT_EQ(calls, 2);
}

TEST(Event, ATokenMayOutliveItsEvent) {
    Subscription s;
    {
        Event<> event;
        // The token is declared outside the block so that the event is destroyed first.
        s = event.subscribe([] {});
    }
    s.reset(); // nothing left to remove from
    SUCCEED();
}

TEST(Event, HandlersRemovedWhileItRunsAreSkippedAndOnesAddedWaitForTheNextCall) {
    Event<> event;
    std::vector<std::string> calls;
    Subscription second;
    Subscription added;
    // This handler refers to tokens that are filled in later, so they are declared above it and
    // captured by reference.
    Subscription first = event.subscribe([&] {
        calls.push_back("first");
        second.reset(); // a window closed by an earlier handler
        // Without the check, the second invoke would subscribe another "added" handler and replace
        // the first token.
        if (!added) added = event.subscribe([&] { calls.push_back("added"); });
    });
    second = event.subscribe([&] { calls.push_back("second"); });
    event.invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    event.invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "added"}));
}

TEST(Event, AHandlerMayEndItsOwnSubscription) {
    Event<> event;
    int calls = 0;
    auto self = std::make_unique<Subscription>();
    *self = event.subscribe([&] {
        ++calls;
        // This is the unique_ptr's reset, so the token itself is destroyed while the handler it
        // stands for is still running.
        self.reset();
    });
    event.invoke();
    event.invoke();
    EXPECT_EQ(calls, 1);
}

} // namespace
