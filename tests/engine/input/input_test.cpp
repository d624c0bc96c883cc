/*
 * Checks how input events that arrive between ticks are handed out tick by tick. The tests feed
 * events into the shared Input instance, start a tick with beginTick, directly or through an
 * installed World, and then read the pointer, wheel and touches as they stand for that tick.
 * Pointer presses and releases come out in arrival order, one edge per tick, so a click that fits
 * inside one frame is still seen. The instance outlives each test, so the fixture resets it on
 * both sides.
 */
#include "engine/input/input.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
    // Bound once per test and still used after later resets, so reset must leave the instance at
    // the same address.
    Input& in = Input::instance();

    // "P" pressed, "H" held, "R" released, "-" none, one letter group per tick.
    std::string tickState() {
        // Each call consumes one tick, so two calls in a row describe two different ticks.
        in.beginTick();
        const Pointer& p = in.pointer();
        std::string s;
        if (p.pressedThisTick()) s += 'P';
        if (p.held()) s += 'H';
        if (p.releasedThisTick()) s += 'R';
        return s.empty() ? "-" : s;
    }
};

TEST_F(InputTest, PressHoldAndReleaseEachGetTheirOwnTicks) {
    struct Case {
        const char* name;
        std::function<void(Input&)> feed; // everything arrives before the first tick
        std::vector<std::string> ticks;
    };
    const std::vector<Case> cases = {
        {"down", [](Input& i) { i.pointerDown(1, 1); }, {"PH", "H", "H"}},
        {"down and up in one frame",
         [](Input& i) {
             i.pointerDown(1, 1);
             i.pointerUp(1, 1);
         },
         {"PH", "R", "-"}},
        {"two clicks in one frame",
         [](Input& i) {
             // Four edges need four ticks: press, release, press, release. The fifth tick shows
             // that nothing is left over.
             i.pointerDown(1, 1);
             i.pointerUp(1, 1);
             i.pointerDown(2, 2);
             i.pointerUp(2, 2);
         },
         {"PH", "R", "PH", "R", "-"}},
        {"repeated down is one press",
         [](Input& i) {
             // The second down finds the pointer already down, so it makes no new edge and the
             // next tick reads "H", not "PH".
             i.pointerDown(1, 1);
             i.pointerDown(5, 5);
         },
         {"PH", "H"}},
        {"up without down is nothing", [](Input& i) { i.pointerUp(3, 3); }, {"-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "down" case ends with the pointer still held; without a reset the next case's down
        // would count as a repeat.
        Input::reset();
        c.feed(in);
        std::vector<std::string> got;
        // The expected list sets how many ticks run, so it must be long enough to drain the queue
        // for the check below.
        for (size_t t = 0; t < c.ticks.size(); ++t)
            got.push_back(tickState());
        EXPECT_EQ(got, c.ticks);
        EXPECT_EQ(in.queuedEvents(), 0);
    }
}

TEST_F(InputTest, ReleaseThenPressBetweenTicksKeepsBoth) {
    in.pointerDown(1, 1);
    EXPECT_EQ(tickState(), "PH");
    in.pointerUp(1, 1);
    // The pointer is already held here, so the release takes the next tick and this press has to
    // wait for the one after.
    in.pointerDown(7, 8);
    EXPECT_EQ(tickState(), "R");
    EXPECT_EQ(tickState(), "PH");
    EXPECT_EQ(in.pointer().pressPosition(), glm::vec2(7, 8));
}

TEST_F(InputTest, MovesAfterAWaitingEdgeWaitWithIt) {
    in.pointerDown(10, 10);
    in.pointerMove(20, 10);
    in.pointerUp(30, 10);
    in.pointerMove(90, 90); // hover after the release
    // The move to 20 follows the press with no edge between them, so both apply in this tick. The
    // release must wait, and it holds back the hover move behind it; otherwise the position would
    // already read 90, 90.
    in.beginTick();
    EXPECT_TRUE(in.pointer().pressedThisTick());
    EXPECT_EQ(in.pointer().position(), glm::vec2(20, 10));
    in.beginTick();
    EXPECT_TRUE(in.pointer().releasedThisTick());
    EXPECT_EQ(in.pointer().position(), glm::vec2(90, 90));
}

TEST_F(InputTest, DeltaIsThisTicksMovementAndAPressDoesNotJump) {
    in.pointerMove(100, 100);
    in.beginTick();
    in.pointerDown(500, 500); // a finger lands far from the last hover point
    in.pointerMove(510, 505);
    in.beginTick();
    // Measured from the press at 500, 500. Counting from the hover point at 100, 100 would give
    // 410, 405 and fling anything that pans by delta.
    EXPECT_EQ(in.pointer().delta(), glm::vec2(10, 5));
    in.pointerMove(515, 500);
    in.pointerMove(520, 480);
    in.beginTick();
    // Both moves count together: from 510, 505 to 520, 480.
    EXPECT_EQ(in.pointer().delta(), glm::vec2(10, -25));
    in.beginTick();
    EXPECT_EQ(in.pointer().delta(), glm::vec2(0, 0));
}

TEST_F(InputTest, WheelAddsUpWithinATickAndClearsAfter) {
    in.wheel(1);
    in.wheel(2.5f);
    in.beginTick();
    EXPECT_FLOAT_EQ(in.wheelDelta(), 3.5f);
    in.beginTick();
    EXPECT_FLOAT_EQ(in.wheelDelta(), 0.0f);
}

TEST_F(InputTest, TouchesTrackDownMoveAndUpPerFinger) {
    in.touchDown(4, 10, 10);
    in.touchDown(9, 50, 50);
    in.beginTick();
    ASSERT_EQ(in.touches().size(), 2u);
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_TRUE(in.touches()[0].began);
    EXPECT_EQ(in.touches()[0].id, 4);

    in.touchMove(9, 60, 40);
    in.touchUp(4, 12, 12);
    in.beginTick();
    ASSERT_EQ(in.touches().size(), 2u);
    // A lifted finger stays listed for one tick with ended set, but touchCount leaves it out, so
    // the list size and the count differ here.
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_TRUE(in.touches()[0].ended);
    EXPECT_EQ(in.touches()[1].delta(), glm::vec2(10, -10));

    in.beginTick();
    ASSERT_EQ(in.touches().size(), 1u);
    // Finger 4 has left the list, so finger 9 moves from index 1 to index 0. Identify a finger by
    // id, not by index.
    EXPECT_EQ(in.touches()[0].id, 9);
    EXPECT_FALSE(in.touches()[0].began);

    // A tap of a finger inside one frame still shows for a tick.
    in.touchDown(2, 1, 1);
    in.touchUp(2, 1, 1);
    in.beginTick();
    // Fingers 9 and 2 are both down: the up waits a tick because the down of the same finger came
    // in this one.
    EXPECT_EQ(in.touchCount(), 2);
    in.beginTick();
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_TRUE(in.touches()[1].ended);

    in.touchUp(77, 0, 0); // never went down
    in.beginTick();
    EXPECT_EQ(in.touches().size(), 1u);
}

TEST_F(InputTest, NonFiniteEventsAndBadScreenSizesAreDroppedWithAWarning) {
    LogCapture log;
    in.pointerDown(NAN, 3);
    in.touchDown(1, 2, INFINITY);
    in.wheel(NAN);
    in.setScreenSize(0, 100);
    in.setScreenSize(-5, NAN);
    EXPECT_EQ(in.queuedEvents(), 0);
    EXPECT_EQ(in.screenSize(), Input::kDefaultScreenSize);
    // One warning per refused call, so the size with two bad values still adds just one.
    EXPECT_EQ(log.count(LogLevel::Warning), 5);
    in.setScreenSize(720, 1280);
    EXPECT_EQ(in.screenSize(), glm::vec2(720, 1280));
}

// Reads the pointer from its every-frame hook.
class PointerReader : public Component {
public:
    std::vector<std::string> seen;
    void update() override {
        const Pointer& p = Input::instance().pointer();
        // Pressed is tested before held because both are true on the tick of a press.
        seen.push_back(p.pressedThisTick() ? "P" : p.releasedThisTick() ? "R" : p.held() ? "H" : "-");
    }
};

TEST_F(InputTest, InstalledWorldAppliesEventsAtTheStartOfItsTick) {
    World world;
    Input::install(world);
    auto& reader = world.createObject("Reader").addComponent<PointerReader>();
    in.pointerDown(1, 1);
    EXPECT_FALSE(in.pointer().held()); // nothing changes between ticks
    in.pointerUp(1, 1);
    world.tick();
    world.tick();
    world.tick();
    EXPECT_EQ(reader.seen, (std::vector<std::string>{"P", "R", "-"}));
}

} // namespace
