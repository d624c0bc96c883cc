/*
 * Steps an Animator by chosen amounts of time, so that state times, blend weights and exit notices
 * can be worked out by hand. The fixture sets up one looping state and two that end, and its
 * listener appends the name of each state exited to exits, which the tests compare as a history.
 * Most tests call advance directly and never tick the world; one ticks it to show that the
 * component is driven from there and stops when switched off.
 */
#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class AnimatorTest : public ::testing::Test {
protected:
    World world;
    // Members are initialised in the order they are declared, so world has to stay above this
    // reference, which is taken from an object created in it.
    Animator& anim = world.createObject("Balka").addComponent<Animator>();
    std::vector<std::string> exits;

    AnimatorTest() {
        // The first state added becomes the current one, so Idle is already running when a test
        // begins and is the first name in exits once another state is entered.
        anim.addState("Idle", 1.0f, true);
        anim.addState("Start", 2.0f);
        anim.addState("End", 0.5f);
        anim.addStateExitListener([this](Animator&, const std::string& s) { exits.push_back(s); });
    }
    using Names = std::vector<std::string>;
};

TEST_F(AnimatorTest, FirstStateIsDefaultAndNormalizedTimeFollowsLengthAndSpeed) {
    EXPECT_EQ(anim.currentState(), "Idle");
    ASSERT_TRUE(anim.play("Start"));
    anim.advance(0.5f);
    // 0.5 s of a 2 s state is 0.25.
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.25f);
    anim.speed = 2.0f;
    anim.advance(0.25f);
    // At double speed 0.25 s counts as 0.5 s, which brings the state to 1 s of 2.
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.5f);
    anim.speed = 0.0f; // holds
    anim.advance(10.0f);
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.5f);
    EXPECT_TRUE(anim.isPlaying("Start"));
    anim.speed = 1.0f;
    anim.advance(1.5f);
    // The total is now 2.5 s, past the end. With no exit transition the finished state stays
    // current, but it no longer counts as playing.
    EXPECT_GE(anim.normalizedTime(), 1.0f);
    EXPECT_FALSE(anim.isPlaying("Start"));
    EXPECT_EQ(anim.currentState(), "Start");

    ASSERT_TRUE(anim.play("Idle", 0.5f));
    anim.advance(3.0f);
    // Starting at half a cycle and adding three 1 s cycles gives 3.5: the value of a looping state
    // is not wrapped, and its whole part counts the cycles.
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 3.5f);
    EXPECT_TRUE(anim.isPlaying("Idle")) << "a looping state keeps playing";
}

TEST_F(AnimatorTest, CrossFadeChangesStateAtOnceAndBlendsInFixedTime) {
    anim.advance(0.3f);
    ASSERT_TRUE(anim.crossFade("Start", 0.2f));
    // The target is current from the start of the fade, while the state being left is kept as
    // fadingState until the weight reaches 1.
    EXPECT_EQ(anim.currentState(), "Start");
    EXPECT_TRUE(anim.isInTransition());
    EXPECT_EQ(anim.fadingState(), "Idle");
    EXPECT_FLOAT_EQ(anim.blendWeight(), 0.0f);
    anim.advance(0.1f);
    // 0.1 s of the 0.2 s fade is a weight of 0.5. The new state's own time runs during the fade as
    // well.
    EXPECT_NEAR(anim.blendWeight(), 0.5f, 1e-5f);
    EXPECT_NEAR(anim.stateSeconds(), 0.1f, 1e-6f);
    anim.advance(0.1f);
    EXPECT_FLOAT_EQ(anim.blendWeight(), 1.0f);
    EXPECT_FALSE(anim.isInTransition());
    EXPECT_EQ(anim.fadingState(), "");

    ASSERT_TRUE(anim.crossFade("End", 0.0f));
    // A fade of zero length is complete at once, without waiting for an advance.
    EXPECT_FALSE(anim.isInTransition());
    EXPECT_FLOAT_EQ(anim.blendWeight(), 1.0f);
    EXPECT_EQ(exits, (Names{"Idle", "Start"}));
}

TEST_F(AnimatorTest, ExitFiresOncePerEntryAtTheEndOrWhenLeft) {
    anim.play("Start");
    EXPECT_EQ(exits, Names{"Idle"});
    anim.advance(1.9f);
    EXPECT_EQ(exits.size(), 1u);
    anim.advance(0.2f);
    anim.advance(1.0f);
    EXPECT_EQ(exits, (Names{"Idle", "Start"})) << "reaching the end, once";
    anim.crossFade("End", 0.2f);
    EXPECT_EQ(exits.size(), 2u) << "leaving a finished state sends nothing more";

    anim.play("Start");
    anim.play("Start"); // entering again leaves the earlier entry
    anim.crossFade("Idle", 0.1f);
    // Start ends by itself, End is left by play, the first new Start is left by playing it again,
    // and the second by the fade to Idle.
    EXPECT_EQ(exits, (Names{"Idle", "Start", "End", "Start", "Start"}));
    anim.advance(5.0f);
    EXPECT_EQ(exits.size(), 5u) << "a looping state ends only when left";
}

TEST_F(AnimatorTest, StateListenersAndLayerNames) {
    int starts = 0;
    int id = anim.onStateExit("Start", [&](Animator& a, const std::string& s) {
        EXPECT_EQ(&a, &anim);
        EXPECT_EQ(s, "Start");
        ++starts;
    });
    // The layer prefix is accepted when a state is named, but currentState and the listeners use
    // the short name.
    ASSERT_TRUE(anim.play("Base Layer.Start"));
    EXPECT_EQ(anim.currentState(), "Start");
    anim.play("End");
    anim.play("Start");
    anim.advance(2.0f);
    // One exit comes from leaving Start for End, the other from Start running its full 2 s.
    EXPECT_EQ(starts, 2);
    anim.removeListener(id);
    anim.play("Start");
    anim.play("End");
    EXPECT_EQ(starts, 2);
}

TEST_F(AnimatorTest, JumpToTheEndAndUpdateAtOnce) {
    anim.play("Base Layer.Start", 1.0f);
    EXPECT_TRUE(exits.size() == 1u && exits[0] == "Idle");
    // Jumping to the end does not itself report the exit of Start; the next advance does, even one
    // of zero seconds.
    anim.advance(0.0f);
    EXPECT_EQ(exits, (Names{"Idle", "Start"}));
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, ExitTransitionCarriesOverTimeAndCallbacksMayChangeState) {
    ASSERT_TRUE(anim.addExitTransition("Start", "End"));
    anim.play("Start");
    anim.advance(2.1f);
    EXPECT_EQ(anim.currentState(), "End");
    // Start lasts 2 s, so the 0.1 s left over from the 2.1 s step is spent in End instead of being
    // lost.
    EXPECT_NEAR(anim.stateSeconds(), 0.1f, 1e-5f);
    EXPECT_EQ(exits, (Names{"Idle", "Start"}));

    // A callback that plays another state wins over the transition.
    anim.onStateExit("Start", [](Animator& a, const std::string&) { a.play("Idle"); });
    anim.play("Start");
    anim.advance(2.5f);
    EXPECT_EQ(anim.currentState(), "Idle");
    EXPECT_FALSE(anim.addExitTransition("Start", "Nowhere"));
}

TEST_F(AnimatorTest, UnknownStateIsLoggedAndChangesNothing) {
    LogCapture capture;
    anim.play("Start");
    anim.advance(0.5f);
    EXPECT_FALSE(anim.play("Missing"));
    EXPECT_FALSE(anim.crossFade("Missing", 0.2f));
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "Missing"));
    EXPECT_EQ(anim.currentState(), "Start");
    // The failed calls leave the time at 0.5 s of 2 s, and no exit is sent for Start.
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.25f);
    EXPECT_EQ(exits, Names{"Idle"});
}

TEST_F(AnimatorTest, RebindReturnsToDefaultQuietly) {
    anim.crossFade("Start", 0.2f);
    anim.advance(0.1f);
    ASSERT_TRUE(anim.setDefaultState("End"));
    anim.rebind();
    EXPECT_EQ(anim.currentState(), "End");
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.0f);
    EXPECT_FALSE(anim.isInTransition());
    // The one exit was sent by the fade before it had finished. The rebind drops Start without a
    // notice.
    EXPECT_EQ(exits, Names{"Idle"});
}

TEST_F(AnimatorTest, RunsWithTheWorldAndFreezesWhileDisabled) {
    anim.play("Start");
    for (int i = 0; i < 30; ++i)
        world.tick();
    float t = anim.stateSeconds();
    EXPECT_NEAR(t, 30 * Time::kFixedStep, 1e-4f);
    anim.setEnabled(false);
    for (int i = 0; i < 30; ++i)
        world.tick();
    EXPECT_FLOAT_EQ(anim.stateSeconds(), t);
    // Deactivate the object before enabling the component again, so that the ticks below test the
    // inactive object alone.
    anim.gameObject().setActive(false);
    anim.setEnabled(true);
    for (int i = 0; i < 30; ++i)
        world.tick();
    EXPECT_FLOAT_EQ(anim.stateSeconds(), t) << "inactive object";
    anim.gameObject().setActive(true);
    world.tick();
    // Time goes on from where it froze; switching back on does not restart the state.
    EXPECT_NEAR(anim.stateSeconds(), t + Time::kFixedStep, 1e-4f);
}

TEST(AnimatorEdges, NoStatesAndZeroLengths) {
    World world;
    auto& anim = world.createObject("a").addComponent<Animator>();
    EXPECT_EQ(anim.currentState(), "");
    anim.advance(1.0f);
    anim.rebind();
    // Without states the current name is empty, yet asking for the empty name must not count as a
    // match.
    EXPECT_FALSE(anim.isPlaying(""));
    int exits = 0;
    anim.addStateExitListener([&](Animator&, const std::string&) { ++exits; });
    anim.addState("Flash", 0.0f);
    anim.addState("Loop", -3.0f, true);
    // The two transitions form a loop between states that take no time, so following them until
    // time is used up would never end.
    anim.addExitTransition("Flash", "Loop");
    anim.addExitTransition("Loop", "Flash");
    // A state without length counts as finished from the start.
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 1.0f);
    anim.advance(0.0f); // a zero-length cycle must not hang
    EXPECT_GT(exits, 0);
}

} // namespace
