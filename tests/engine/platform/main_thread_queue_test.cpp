/*
 * Checks the queue that carries work from other threads to the one that calls drain. Posted calls
 * wait until a drain, which runs them in order on its own thread and returns how many it took.
 */
#include "engine/core/log.hpp"
#include "engine/platform/main_thread_queue.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace engine;

TEST(MainThreadQueue, RunsPostsFromManyThreadsOnTheDrainingThread) {
    MainThreadQueue queue;
    const auto mainId = std::this_thread::get_id();
    // Plain variables are enough, since only the draining thread touches them while the workers
    // run.
    int ran = 0;
    bool allOnMain = true;
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                queue.post([&] {
                    ++ran;
                    allOnMain = allOnMain && std::this_thread::get_id() == mainId;
                });
        });
    int drained = 0;
    // Drain while the workers still post, as the frame loop would.
    while (drained < 800) {
        drained += queue.drain();
        std::this_thread::yield();
    }
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(queue.drain(), 0);
    EXPECT_EQ(ran, 800);
    EXPECT_TRUE(allOnMain);
}

TEST(MainThreadQueue, KeepsOrderAndDefersWorkPostedWhileDraining) {
    MainThreadQueue queue;
    std::vector<int> order;
    queue.post([&] { order.push_back(1); });
    queue.post([&] {
        order.push_back(2);
        // Posted during a drain, this waits for the next one; otherwise a call that keeps posting
        // itself would stop drain from returning.
        queue.post([&] { order.push_back(4); });
    });
    queue.post([&] { order.push_back(3); });
    EXPECT_EQ(queue.drain(), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.pending(), 1u);
    EXPECT_EQ(queue.drain(), 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(MainThreadQueue, AThrowingCallIsLoggedAndTheRestRun) {
    MainThreadQueue queue;
    LogCapture log;
    int after = 0;
    queue.post([] { throw std::runtime_error("response broken"); });
    // An int is not a std::exception, so catching that type alone would let it escape. Calls that
    // throw still count as drained.
    queue.post([] { throw 42; });
    queue.post([&] { ++after; });
    EXPECT_EQ(queue.drain(), 3);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "response broken"));
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}
