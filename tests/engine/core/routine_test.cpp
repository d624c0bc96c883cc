/*
 * Runs coroutine routines on a component and checks when each of their steps happens. Owner's
 * routines append a word to a shared list before and after each wait, so the list shows how far
 * they got. The fixture advances the world tick by tick, and a tick is 1/60 s, which turns the
 * waits into exact tick counts.
 */
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Owner : Component {
    std::vector<std::string> steps;

    Routine waits(double seconds) {
        steps.push_back("begin");
        co_await wait(seconds);
        steps.push_back("end");
    }
    Routine realtime(double seconds) {
        co_await waitRealtime(seconds);
        steps.push_back("real");
    }
    Routine frames() {
        steps.push_back("f0");
        co_await nextFrame();
        steps.push_back("f1");
        co_await nextFrame();
        steps.push_back("f2");
    }
    // The flag is read through the pointer whenever the condition is evaluated, so it must stay
    // alive until the routine ends.
    Routine condition(bool* flag) {
        co_await until([flag] { return *flag; });
        steps.push_back("cond");
    }
    Routine child() {
        steps.push_back("child");
        co_await wait(0.1);
        steps.push_back("child-done");
    }
    Routine parent() {
        steps.push_back("parent");
        co_await child();
        steps.push_back("parent-done");
    }
    Routine quickChild() {
        steps.push_back("quick");
        // The co_return makes this function a coroutine although it never waits.
        co_return;
    }
    Routine parentOfQuick() {
        co_await quickChild();
        steps.push_back("after-quick");
    }
    Routine throws() {
        // Waiting first moves the throw out of startRoutine and into a tick.
        co_await nextFrame();
        throw std::runtime_error("routine broke");
    }
};

struct RoutineTest : ::testing::Test {
    World world;
    // Members are initialised in the order they are declared, so the world has to stand above the
    // owner it creates.
    Owner& owner = world.createObject("owner").addComponent<Owner>();
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            world.tick();
    }
};

} // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStart) {
    owner.startRoutine(owner.waits(1.0));
    EXPECT_EQ(owner.steps, std::vector<std::string>{"begin"});
}

TEST_F(RoutineTest, WaitUsesScaledSeconds) {
    owner.startRoutine(owner.waits(0.5));
    // 0.5 s is 30 ticks of 1/60 s, so after 29 the routine is still waiting.
    ticks(29);
    EXPECT_EQ(owner.steps.size(), 1u);
    ticks(1);
    EXPECT_EQ(owner.steps.back(), "end");

    owner.steps.clear();
    world.time().timeScale = 2.0f;
    owner.startRoutine(owner.waits(0.5));
    // At scale 2 a tick counts as 2/60 s, so the same wait takes 15 ticks.
    ticks(15);
    EXPECT_EQ(owner.steps.back(), "end");
}

TEST_F(RoutineTest, RealtimeWaitIgnoresTheScale) {
    world.time().timeScale = 0.0f;
    owner.startRoutine(owner.realtime(0.25));
    // 0.25 s of real time is 15 ticks. With the scale at 0, a wait in game time would not end at
    // all.
    ticks(15);
    EXPECT_EQ(owner.steps, std::vector<std::string>{"real"});
}

TEST_F(RoutineTest, WaitZeroStillYieldsOneFrame) {
    owner.startRoutine(owner.waits(0.0));
    EXPECT_EQ(owner.steps.size(), 1u);
    ticks(1);
    EXPECT_EQ(owner.steps.size(), 2u);
}

TEST_F(RoutineTest, NextFrameAndUntil) {
    bool flag = false;
    owner.startRoutine(owner.frames());
    owner.startRoutine(owner.condition(&flag));
    ticks(1);
    EXPECT_EQ(owner.steps, (std::vector<std::string>{"f0", "f1"}));
    // The first of these ticks adds "f2"; the other two add nothing because the flag is still
    // false.
    ticks(3);
    flag = true;
    ticks(1);
    EXPECT_EQ(owner.steps, (std::vector<std::string>{"f0", "f1", "f2", "cond"}));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItAsAChild) {
    owner.startRoutine(owner.parent());
    EXPECT_EQ(owner.steps, (std::vector<std::string>{"parent", "child"}));
    // The child's 0.1 s wait is 6 ticks, and the parent goes on in the same tick in which the
    // child ends.
    ticks(6);
    EXPECT_EQ(owner.steps, (std::vector<std::string>{"parent", "child", "child-done", "parent-done"}));
    owner.steps.clear();
    owner.startRoutine(owner.parentOfQuick());
    // A child that finishes without waiting does not cost the parent a frame: both steps happen
    // inside startRoutine.
    EXPECT_EQ(owner.steps, (std::vector<std::string>{"quick", "after-quick"}));
}

TEST_F(RoutineTest, StopsWithItsOwnerOrByHandle) {
    auto h = owner.startRoutine(owner.waits(0.1));
    EXPECT_TRUE(h.running());
    h.stop();
    // Ten ticks are more than the 6 the wait needed, so a routine that was still running would
    // have added "end".
    ticks(10);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(owner.steps.size(), 1u);

    auto h2 = owner.startRoutine(owner.waits(0.1));
    owner.setEnabled(false);
    ticks(10);
    EXPECT_FALSE(h2.running());

    owner.setEnabled(true);
    auto h3 = owner.startRoutine(owner.parent());
    // The component goes with its object, so after the ticks below only the handle may be used,
    // not the owner.
    world.destroy(owner.gameObject());
    ticks(10);
    EXPECT_FALSE(h3.running());
}

TEST_F(RoutineTest, AThrowingRoutineIsLoggedAndStops) {
    LogCapture log;
    auto h = owner.startRoutine(owner.throws());
    // The first tick resumes the routine, which throws; the exception must not leave tick, or the
    // second would not be reached.
    ticks(2);
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(log.contains(LogLevel::Error, "routine broke"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "'owner'"));
}

TEST_F(RoutineTest, InactiveOwnerCannotStartARoutine) {
    LogCapture log;
    owner.gameObject().setActive(false);
    auto h = owner.startRoutine(owner.waits(1));
    // A refused start still returns a handle that can be asked, and the routine body has not run
    // at all.
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(owner.steps.empty());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "not started"));
}
