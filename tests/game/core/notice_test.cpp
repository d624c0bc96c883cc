/*
 * Pins down what a notice does when listeners leave, join or throw during an invocation, and how a
 * subscription token relates to the notice that issued it. Listeners log into locals captured by
 * reference, which the tests compare afterwards.
 */
#include "game/core/notice.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

TEST(Notice, ListenersComeAndGoSafelyWhileItIsInvoked) {
    Notice<int> notice;
    std::vector<std::string> heard;
    std::optional<Notice<int>::Subscription> second;
    auto first = notice.AddListener([&](int v) {
        heard.push_back("first " + std::to_string(v));
        second.reset(); // removes the next listener before its turn
    });
    second = notice.AddListener([&](int v) { heard.push_back("second " + std::to_string(v)); });
    Notice<int>::Subscription self;
    self = notice.AddListener([&](int v) {
        heard.push_back("self " + std::to_string(v));
        self.reset(); // removes itself while it runs
        notice.AddListener([&](int) { heard.push_back("late"); }).reset();
    });
    notice.Invoke(1);
    notice.Invoke(2);
    // Invoke(1) runs first, which drops second, then self, which drops itself. Invoke(2) therefore
    // reaches first alone. The late listener never speaks because its token is reset as soon as it
    // is added.
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "self 1", "first 2"}));
    EXPECT_EQ(notice.listenerCount(), 1u);
}

TEST(Notice, ATokenEndsItsListenerAndMayOutliveTheNotice) {
    auto notice = std::make_unique<Notice<>>();
    int calls = 0;
    {
        auto scoped = notice->AddListener([&] { ++calls; });
        notice->Invoke();
    }
    notice->Invoke();
    EXPECT_EQ(calls, 1);

    auto kept = notice->AddListener([&] { ++calls; });
    auto moved = std::move(kept);
    EXPECT_FALSE(kept.active());
    EXPECT_TRUE(moved.active());
    notice.reset();
    EXPECT_FALSE(moved.active());
    moved.reset(); // nothing left to unsubscribe from
}

TEST(Notice, AFailingListenerDoesNotStopTheOthers) {
    Notice<> notice;
    int calls = 0;
    // Registered ahead of the counting listener, so the exception comes before that one's turn.
    auto bad = notice.AddListener([] { throw std::runtime_error("boom"); });
    auto good = notice.AddListener([&] { ++calls; });
    notice.Invoke();
    EXPECT_EQ(calls, 1);
}

} // namespace
