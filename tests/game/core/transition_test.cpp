/*
 * Checks tweens that move, scale, rotate, fade, shake or blink objects over time. Each call
 * returns a routine, which a separate runner component starts and the world then advances tick by
 * tick. The fixture listens to the shared start and completion events and records who was named in
 * them. Tests set the length of a frame where the numbers matter, step until the routine ends and
 * compare the path, the final value and the recorded events.
 */
#include "game/core/transition.hpp"

#include "engine/core/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Has no behaviour of its own and exists to host routines. It sits on its own object, so
// destroying an animated object leaves the host alive and the tween has to notice the loss itself.
struct Runner : engine::Component {};

using Completion = std::pair<std::string, engine::GameObject*>;

// A component that runs the tweens, an object they animate, and every start and completion heard.
class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        runner = &world.createObject("Runner").addComponent<Runner>();
        node = &world.createObject("Node");
        image = &world.createObject("Image").addComponent<engine::UiImage>();
        group = &world.createObject("Group").addComponent<engine::CanvasGroup>();
        rect = &engine::ensureRect(world.createObject("Rect"));
        // The listener counts are taken before the fixture subscribes, because the events are
        // static and shared beyond one test. A later count of one more than this means the
        // fixture's own listener is the sole addition.
        completedListeners = Transition::completedEvent.size();
        startListeners = Transition::startEvent.size();
        onComplete = Transition::completedEvent.subscribe(
            [this](const std::string& name, engine::GameObject* o) { completions.emplace_back(name, o); });
        onStart = Transition::startEvent.subscribe(
            [this](const std::string& name, engine::GameObject* o) { starts.emplace_back(name, o); });
    }

    // Every tick lasts `seconds` of game time.
    void frames(float seconds) { world.time().timeScale = seconds / engine::Time::kFixedStep; }
    // The first step runs inside this call, before a tick has passed, so a tween with no time can
    // be over when the handle comes back.
    engine::RoutineHandle run(engine::Routine routine) { return runner->startRoutine(std::move(routine)); }
    // Ticks until the routine ends (at most `limit` ticks), calling `each` after every tick.
    int runOut(engine::RoutineHandle& h, int limit, const std::function<void()>& each = {}) {
        // Returns the number of ticks used, or 0 if the routine had already ended. The limit keeps
        // a tween that does not finish from hanging the test, so callers check the handle
        // afterwards.
        int n = 0;
        while (h.running() && n < limit) {
            world.tick();
            ++n;
            // This also runs after the tick in which the routine ended, so a callback that expects
            // a running tween has to ask the handle first.
            if (each) each();
        }
        return n;
    }

    // Members are destroyed in reverse order, so the world goes last, after the subscriptions that
    // record its objects.
    engine::World world;
    Runner* runner = nullptr;
    engine::GameObject* node = nullptr;
    engine::UiImage* image = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::RectTransform* rect = nullptr;
    std::vector<Completion> completions;
    std::vector<Completion> starts;
    std::size_t completedListeners = 0;
    std::size_t startListeners = 0;
    engine::Subscription onComplete;
    engine::Subscription onStart;
};

TEST_F(TransitionTest, AOneSecondMoveInQuarterSecondFramesEndsOnTargetAndCompletesOnce) {
    frames(0.25f);
    const glm::vec3 target{4, 8, -2};
    auto h = run(Transition::Move(node, target, 1.0f));
    // Holds the position after the step made at the start and before the first tick.
    std::vector<float> xs{node->transform().position().x};
    runOut(h, 20, [&] {
        xs.push_back(node->transform().position().x);
        // A completion may appear only in the tick that ends the routine, so while it still runs
        // the list has to be empty.
        if (h.running()) {
            EXPECT_TRUE(completions.empty());
        }
    });

    EXPECT_FALSE(h.running());
    EXPECT_EQ(node->transform().position(), target);
    EXPECT_EQ(completions, (std::vector<Completion>{{"Move", node}}));
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    // A step applies the time elapsed before it: the first two steps stay at the start.
    ASSERT_GE(xs.size(), 6u);
    EXPECT_EQ(xs[0], 0.0f);
    EXPECT_EQ(xs[1], 0.0f);
    // After two ticks a quarter of the second has been applied, which is a quarter of the way to x
    // = 4.
    EXPECT_NEAR(xs[2], 1.0f, 1e-4f);
    // Reaching the target takes five ticks, which with the opening value makes six entries. Two
    // more are allowed for the end.
    EXPECT_LE(xs.size(), 8u);

    // One further tick shows that the completion is not sent again.
    world.tick();
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(TransitionTest, ATimedTweenOfNoTimeJumpsToItsTargetAndCompletesAtOnce) {
    // Pairs a tween with the name and object its completion must report and with a test of the
    // final state. The time is a parameter so that the same list serves both zero and a negative
    // time.
    struct Case {
        std::string name;
        engine::GameObject* object;
        std::function<engine::Routine(float time)> tween;
        std::function<bool()> onTarget;
    };
    // Both start at the opposite end of their fades. The image's alpha runs from 0 to 255 and the
    // group's from 0 to 1.
    image->color.a = 0;
    group->alpha = 1;
    const std::vector<Case> cases{
        {"Move", node,
         [&](float t) {
             return Transition::Move(node, {1, 2, 3}, t);
         },
         [&] { return node->transform().position() == glm::vec3(1, 2, 3); }},
        {"MoveLocal", node,
         [&](float t) {
             return Transition::MoveLocal(node, {4, 5, 6}, t);
         },
         [&] { return node->transform().localPosition == glm::vec3(4, 5, 6); }},
        {"Scale", node, [&](float t) { return Transition::Scale(node, 3, t); },
         [&] { return node->transform().localScale == glm::vec3(3); }},
        {"MoveRect", &rect->gameObject(),
         [&](float t) {
             return Transition::MoveRect(rect, {7, 8}, t);
         },
         [&] { return rect->anchoredPosition() == glm::vec2(7, 8); }},
        {"RotateLocal", node,
         [&](float t) {
             return Transition::RotateLocal(node, {0, 90, 0}, t);
         },
         [&] {
             // Angles read back from a rotation can differ by rounding, so they are compared with
             // the library's own tolerance instead of for equality.
             return Transition::CompareVectors(node->transform().localEulerAngles(), {0, 90, 0});
         }},
        {"FadeIn", &image->gameObject(), [&](float t) { return Transition::FadeIn(image, t); },
         [&] { return image->color.a == 255; }},
        {"FadeOut", &group->gameObject(), [&](float t) { return Transition::FadeOut(group, t); },
         [&] { return group->alpha == 0.0f; }},
    };
    // The list is run twice. MoveLocal is the one tween here that sends a start event, which makes
    // the two starts expected at the end.
    for (float time : {0.0f, -1.0f})
        for (const Case& c : cases) {
            completions.clear();
            auto h = run(c.tween(time));
            // No tick has passed yet, so the jump and the completion both happened while the
            // routine was being started.
            EXPECT_FALSE(h.running()) << c.name << " " << time;
            EXPECT_TRUE(c.onTarget()) << c.name << " " << time;
            EXPECT_EQ(completions, (std::vector<Completion>{{c.name, c.object}})) << c.name << " " << time;
            world.tick();
            EXPECT_EQ(completions.size(), 1u) << c.name << " " << time;
        }
    // MoveLocal still announces itself.
    EXPECT_EQ(starts.size(), 2u);
}

TEST_F(TransitionTest, EndlessTweensAndBounceOfNoTimeDoNothing) {
    // The starting values differ from zero, so a tween that wrote a stray zero or default before
    // giving up would be noticed below.
    node->transform().localScale = {2, 2, 2};
    node->transform().setPosition({1, 1, 1});
    image->color.a = 255;
    group->alpha = 1;
    const std::vector<std::pair<std::string, std::function<engine::Routine()>>> cases{
        {"Blink image", [&] { return Transition::Blink(image, 0); }},
        {"Blink group", [&] { return Transition::Blink(group, -1); }},
        {"Shake", [&] { return Transition::Shake(node, 0, 2, 2); }},
        {"Pulse", [&] { return Transition::Pulse(node, -0.5f, 2, 2); }},
        {"Bounce", [&] { return Transition::Bounce(node, 0.5f, 0, 0.5f); }},
    };
    for (const auto& [name, tween] : cases) {
        auto h = run(tween());
        for (int i = 0; i < 10; ++i)
            world.tick();
        EXPECT_FALSE(h.running()) << name;
    }
    EXPECT_EQ(node->transform().localScale, glm::vec3(2));
    EXPECT_EQ(node->transform().position(), glm::vec3(1));
    EXPECT_EQ(image->color.a, 255);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(completions.empty());
}

TEST_F(TransitionTest, BounceRisesTwiceLessEachTimeAndSettlesOnTheStartScale) {
    // The z scale differs from the other two, to show that the bounce changes x and y together and
    // leaves z as it was.
    node->transform().localScale = {1, 1, 3};
    auto h = run(Transition::Bounce(node, 0.02f, 0.1f, 0.5f));
    std::vector<float> peaks;
    float previous = 1.0f;
    bool rising = true;
    runOut(h, 600, [&] {
        const float x = node->transform().localScale.x;
        // A peak is known one tick late, when the value first falls, so the previous value is the
        // one to keep. The rises are 0.02 and then 0.01, which gives 1.02 and 1.01.
        if (rising && x < previous) peaks.push_back(previous);
        rising = x >= previous;
        previous = x;
        EXPECT_EQ(node->transform().localScale.y, x);
    });

    EXPECT_FALSE(h.running());
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0], 1.02f, 1e-6f);
    EXPECT_NEAR(peaks[1], 1.01f, 1e-6f);
    EXPECT_EQ(node->transform().localScale, glm::vec3(1, 1, 3));
    EXPECT_TRUE(completions.empty());
}

TEST_F(TransitionTest, ShakeSwingsAroundItsStartUntilTheNodeIsGone) {
    node->transform().setPosition({10, 20, 5});
    auto h = run(Transition::Shake(node, 0.2f, 4, 2));
    // The extremes start from the node's own position and widen as it moves.
    float minX = 10, maxX = 10, minY = 20, maxY = 20;
    for (int i = 0; i < 120; ++i) {
        world.tick();
        const glm::vec3 p = node->transform().position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        EXPECT_EQ(p.z, 5.0f);
    }
    // The given 4 and 2 are full widths of the swing. The node goes 2 to either side of x = 10 and
    // 1 to either side of y = 20.
    EXPECT_NEAR(minX, 8, 1e-4f);
    EXPECT_NEAR(maxX, 12, 1e-4f);
    EXPECT_NEAR(minY, 19, 1e-4f);
    EXPECT_NEAR(maxY, 21, 1e-4f);
    EXPECT_TRUE(h.running());

    // The shake would otherwise go on for good. Its host is still there, so the routine ends
    // because its node is gone.
    world.destroy(*node);
    world.tick();
    world.tick();
    EXPECT_FALSE(h.running());
}

TEST_F(TransitionTest, BlinkSwingsTheGroupBetweenOpaqueAndClear) {
    group->alpha = 1;
    auto h = run(Transition::Blink(group, 0.1f));
    // The alphas it rests on, one entry per leg.
    std::vector<float> ends{1.0f};
    for (int i = 0; i < 60; ++i) {
        world.tick();
        const float a = group->alpha;
        // Values between the two ends are skipped and a repeated end is counted once, so the list
        // gains one entry per finished leg.
        if ((a == 0.0f || a == 1.0f) && ends.back() != a) ends.push_back(a);
    }
    // A second holds several legs of a tenth each.
    ASSERT_GE(ends.size(), 5u);
    // The group starts opaque, so even entries must be 1 and odd ones 0.
    for (std::size_t i = 0; i < ends.size(); ++i)
        EXPECT_EQ(ends[i], i % 2 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_TRUE(h.running());
}

TEST_F(TransitionTest, FadeInOfAnOpaqueImageStillTakesItsTime) {
    // The alpha is already at its target, so a tween that ended on reaching the value would finish
    // too soon. The end has to come from the time.
    image->color.a = 255;
    auto h = run(Transition::FadeIn(image, 0.5f));
    const int ticks = runOut(h, 200);
    EXPECT_GE(ticks * engine::Time::kFixedStep, 0.5f);
    EXPECT_EQ(completions, (std::vector<Completion>{{"FadeIn", &image->gameObject()}}));
    EXPECT_EQ(image->color.a, 255);
}

TEST_F(TransitionTest, AnyReportsTheStartTwiceAndEndsOnTheFinish) {
    frames(0.1f);
    std::vector<float> values;
    auto h = run(Transition::Any(2, 4, 0.5f, [&](float value, float) { values.push_back(value); }));
    // The limit of 50 ticks is ten times what half a second needs at 0.1 s a frame.
    runOut(h, 50);
    EXPECT_FALSE(h.running());
    ASSERT_GE(values.size(), 3u);
    // The first report comes when the routine starts and the second from the first tick, which has
    // no elapsed time to apply yet.
    EXPECT_EQ(values[0], 2.0f);
    EXPECT_EQ(values[1], 2.0f);
    EXPECT_EQ(values.back(), 4.0f);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // This tween has no object to name, and it sends no completion event.
    EXPECT_TRUE(completions.empty());
}

TEST_F(TransitionTest, RotateRunsEachAngleStraightToTheNormalisedTarget) {
    frames(0.1f);
    auto h = run(Transition::Rotate(node, {0, -90, 0}, 1.0f));
    // The first tick applies no time, so six ticks of 0.1 s amount to 0.5 s, or 135 of the 270
    // degrees. That faces about (0.71, 0, -0.71). The short way would stand at -45 degrees, with
    // both signs reversed.
    for (int i = 0; i < 6; ++i)
        world.tick();
    // Half way from 0 to 270 the node faces +X and -Z, not the short way round.
    EXPECT_GT(node->transform().forward().x, 0.5f);
    EXPECT_LT(node->transform().forward().z, -0.5f);
    runOut(h, 50);
    EXPECT_TRUE(Transition::CompareVectors(node->transform().eulerAngles(), {0, 270, 0}));
    EXPECT_EQ(completions, (std::vector<Completion>{{"Rotate", node}}));
}

TEST_F(TransitionTest, TheDelayedMoveLocalWaitsThenAnnouncesItselfAndMoves) {
    frames(0.1f);
    auto h = run(Transition::MoveLocal(node, {0, 5, 0}, 0.2f, 0.5f));
    // Four ticks make 0.4 s, still inside the delay of 0.5 s. The start event belongs to the end
    // of the delay and not to the start of the routine.
    for (int i = 0; i < 4; ++i)
        world.tick();
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(node->transform().localPosition, glm::vec3(0));
    runOut(h, 50);
    EXPECT_EQ(starts, (std::vector<Completion>{{"MoveLocal", node}}));
    EXPECT_EQ(completions, (std::vector<Completion>{{"MoveLocal", node}}));
    EXPECT_EQ(node->transform().localPosition, glm::vec3(0, 5, 0));
}

TEST_F(TransitionTest, APropsListenerHearsOnlyItsOwnCompletionOnce) {
    frames(0.1f);
    int heard = 0;
    Transition::Properties props;
    props.transform = node;
    props.time = 0.5f;
    props.newPosition = {3, 0, 0};
    // Does nothing when called. It is set so that the listener count at the end covers the start
    // event too.
    props.startListener = [](const std::string&, engine::GameObject*) {};
    props.completeListener = [&](const std::string& name, engine::GameObject* o) {
        ++heard;
        EXPECT_EQ(name, "Move");
        EXPECT_EQ(o, node);
    };
    auto move = run(Transition::Move(props));
    // Another tween of the same object, and the same tween of another object, end first.
    auto scale = run(Transition::Scale(node, 2, 0.1f));
    // One of these shares the object and the other shares the name "Move". Both end well before
    // the 0.5 s move, so the listener has to compare name and object together to stay silent.
    auto other = run(Transition::Move(&world.createObject("Other"), {1, 1, 1}, 0.1f));
    runOut(scale, 50);
    runOut(other, 50);
    EXPECT_EQ(heard, 0);
    runOut(move, 50);
    EXPECT_EQ(heard, 1);

    // Both listeners are gone once it has fired.
    EXPECT_EQ(Transition::completedEvent.size(), completedListeners + 1);
    EXPECT_EQ(Transition::startEvent.size(), startListeners + 1);
    // The same tween on the same object would match the listener again, so an unchanged count
    // shows that it was removed after its first call.
    auto again = run(Transition::Move(node, {0, 0, 0}, 0.1f));
    runOut(again, 50);
    EXPECT_EQ(heard, 1);
}

TEST_F(TransitionTest, ATweenWhoseObjectGoesStopsWithoutCompleting) {
    auto h = run(Transition::Move(node, {10, 0, 0}, 1.0f));
    // One tick gets the move going, so the object disappears in the middle of it.
    world.tick();
    world.destroy(*node);
    // Ten ordinary ticks are far short of the one second the move needs, so an ended routine here
    // means it stopped for want of its object.
    runOut(h, 10);
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(completions.empty());
}

} // namespace
