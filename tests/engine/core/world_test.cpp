/*
 * Covers the object model of World: hook order, activation, deferred destruction, delayed calls,
 * time, lookups, hierarchy and error handling. Tests build a few objects, advance the world with
 * tick and then read the gEvents trace or a counter in a component. A tick is 1/60 s of real time,
 * so 0.5 s is 30 ticks. The trace is one global list, emptied before each test and again within a
 * test where the hooks of the set-up would get in the way.
 */
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// A global list, because entries such as "destroyed" have to be readable after the component that
// wrote them is gone.
std::vector<std::string> gEvents;

// Records every hook it sees, prefixed with its object's name.
class Recorder : public Component {
public:
    void onCreated() override { gEvents.push_back(name() + ":created"); }
    void onEnable() override { gEvents.push_back(name() + ":enable"); }
    void start() override { gEvents.push_back(name() + ":start"); }
    void update() override { gEvents.push_back(name() + ":update"); }
    void lateUpdate() override { gEvents.push_back(name() + ":late"); }
    void onDisable() override { gEvents.push_back(name() + ":disable"); }
    void onDestroyed() override { gEvents.push_back(name() + ":destroyed"); }
};

class Thrower : public Component {
public:
    int updates = 0;
    void update() override {
        // Counted before the throw, so the number shows how often the hook was entered.
        ++updates;
        throw std::runtime_error("boom");
    }
};

class Counter : public Component {
public:
    int updates = 0;
    void update() override { ++updates; }
};

struct WorldTest : ::testing::Test {
    void SetUp() override { gEvents.clear(); }
    World world;
};

} // namespace

TEST_F(WorldTest, TickRunsHooksInDocumentedOrder) {
    auto& a = world.createObject("a");
    a.addComponent<Recorder>();
    // The counter is here only to own the delayed call; it adds nothing to the trace.
    auto& c = a.addComponent<Counter>();
    world.addSystem(TickStage::Input, [] { gEvents.push_back("input"); });
    world.addSystem(TickStage::Triggers, [] { gEvents.push_back("triggers"); });
    world.addSystem(TickStage::End, [] { gEvents.push_back("end"); });
    // A delay of 0 does not run the call on the spot; it waits for the delayed-call step of the
    // next tick.
    c.invoke("call", 0.0, [] { gEvents.push_back("delayed"); });
    struct Stepper : Component {
        Routine run() {
            // The routine never ends by itself and adds one entry per frame.
            for (;;) {
                gEvents.push_back("routine");
                co_await nextFrame();
            }
        }
    };
    auto& s = world.createObject("s").addComponent<Stepper>();
    // Drops the "created" and "enable" entries that adding the recorder has just written.
    gEvents.clear();
    s.startRoutine(s.run());
    EXPECT_EQ(gEvents, std::vector<std::string>{"routine"}); // first step runs inside start
    gEvents.clear();
    // The object is destroyed before the tick begins, yet it still gets its start, update and late
    // update in it. Its disable and destroyed hooks run after the trigger systems and before the
    // end systems.
    world.destroy(a);
    world.tick();
    std::vector<std::string> expected{"input",  "a:start",  "a:update",  "routine",     "delayed",
                                      "a:late", "triggers", "a:disable", "a:destroyed", "end"};
    EXPECT_EQ(gEvents, expected);
}

TEST_F(WorldTest, CreatedAndEnabledRunAtOnceAndStartWaitsForNextTick) {
    auto& o = world.createObject("o");
    o.addComponent<Recorder>();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"o:created", "o:enable"}));
    gEvents.clear();
    world.tick();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"o:start", "o:update", "o:late"}));
}

TEST_F(WorldTest, InactiveObjectsAreCreatedOnFirstActivation) {
    auto& parent = world.createObject("p");
    auto& child = world.createObject("c", &parent);
    parent.setActive(false);
    // The child is inactive through its parent, so the component exists but none of its hooks has
    // run.
    child.addComponent<Recorder>();
    EXPECT_TRUE(gEvents.empty());
    parent.setActive(true);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"c:created", "c:enable"}));
    gEvents.clear();
    parent.setActive(false);
    // Disabling takes effect inside setActive, with no tick in between.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"c:disable"}));
    gEvents.clear();
    world.tick();
    EXPECT_TRUE(gEvents.empty()); // inactive: no start, no update
}

TEST_F(WorldTest, ComponentEnabledFlagGatesUpdates) {
    auto& c = world.createObject("o").addComponent<Counter>();
    world.tick();
    c.setEnabled(false);
    world.tick();
    // The second tick ran while the component was disabled and did not count.
    EXPECT_EQ(c.updates, 1);
    EXPECT_FALSE(c.isActiveAndEnabled());
    c.setEnabled(true);
    world.tick();
    EXPECT_EQ(c.updates, 2);
}

TEST_F(WorldTest, HandlesReadNullAfterDeferredDestroy) {
    auto& o = world.createObject("o");
    auto& c = o.addComponent<Counter>();
    // A Ref does not keep its target alive; it turns null when the target is gone.
    Ref<GameObject> ro = o.ref();
    Ref<Counter> rc = c.ref<Counter>();
    world.destroy(o);
    EXPECT_TRUE(ro);                     // destroy is deferred to the end of the tick
    EXPECT_EQ(world.find("o"), nullptr); // but lookups skip it already
    world.tick();
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_TRUE(rc == nullptr);
    // Using a dead handle throws, so a stale reference shows up as an error instead of reaching
    // freed memory.
    EXPECT_THROW(rc->updates++, DeadReferenceError);
}

TEST_F(WorldTest, DestroyAfterDelay) {
    auto& o = world.createObject("o");
    Ref<GameObject> r = o.ref();
    world.destroy(o, 0.5);
    // 0.5 s is 30 ticks, so the object lives through 29 and is gone after the next.
    for (int i = 0; i < 29; ++i)
        world.tick();
    EXPECT_TRUE(r);
    world.tick();
    EXPECT_FALSE(r);
}

TEST_F(WorldTest, DestroyingAParentDestroysChildrenAndRunsTheirHooks) {
    auto& p = world.createObject("p");
    auto& c = world.createObject("c", &p);
    c.addComponent<Recorder>();
    Ref<GameObject> rc = c.ref();
    gEvents.clear();
    world.destroy(p);
    world.tick();
    EXPECT_FALSE(rc);
    // Destroying the parent is enough: the child's own hooks run, and "destroyed" is the last of
    // them.
    EXPECT_EQ(gEvents.back(), "c:destroyed");
}

TEST_F(WorldTest, RemovingAComponentAtRunTime) {
    auto& o = world.createObject("o");
    auto& c = o.addComponent<Counter>();
    Ref<Counter> rc = c.ref<Counter>();
    o.removeComponent(c);
    // Lookups stop finding the component as soon as it is removed; its handle is checked after the
    // tick, when it has gone.
    EXPECT_EQ(o.getComponent<Counter>(), nullptr);
    world.tick();
    EXPECT_FALSE(rc);
    EXPECT_TRUE(o.components().empty());
}

TEST_F(WorldTest, ThrowingHookIsLoggedWithObjectNameAndTickGoesOn) {
    LogCapture log;
    // "bad" is created before "good", so its exception comes first and must not keep "good" from
    // updating in the same tick.
    auto& t = world.createObject("bad").addComponent<Thrower>();
    auto& c = world.createObject("good").addComponent<Counter>();
    world.tick();
    world.tick();
    // A component that throws is not switched off: it is called again in the second tick.
    EXPECT_EQ(t.updates, 2);
    EXPECT_EQ(c.updates, 2);
    EXPECT_TRUE(log.contains(LogLevel::Error, "'bad'"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "boom"));
}

TEST_F(WorldTest, AFatalErrorEndsTheTickAndReachesItsCaller) {
    // As at the game's start: a first-frame hook loads a scene whose object cannot be created.
    struct CannotGoOn : Component {
        // Unlike the runtime_error in Thrower, a FatalError is not logged and dropped. It passes
        // from this hook through the scene builder, loadScene and start out of tick.
        void onCreated() override { throw FatalError("no way on"); }
    };
    struct Loader : Component {
        void start() override { world().scenes().loadScene("Next"); }
    };
    world.scenes().registerScene("Next", [this](Scene&) {
        world.createObject("first").addComponent<CannotGoOn>();
        // Not reached, because the line above throws from within addComponent.
        world.createObject("after").addComponent<Recorder>();
    });
    world.createObject("loader").addComponent<Loader>();
    auto& counter = world.createObject("counter").addComponent<Counter>();
    try {
        world.tick();
        ADD_FAILURE() << "the tick went on";
    } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(), "no way on");
    }
    // The loader throws in its start hook, and starts run before updates, so the counter never
    // gets its turn.
    EXPECT_EQ(counter.updates, 0);
    EXPECT_TRUE(gEvents.empty()); // nothing after it was created
}

TEST_F(WorldTest, ThrowingDelayedCallEndsOnlyThatCall) {
    LogCapture log;
    auto& c = world.createObject("o").addComponent<Counter>();
    int ran = 0;
    // Both calls fall due in the same tick, the throwing one registered first, so "good" runs only
    // if the error stays within its own call.
    c.invoke("bad", 0.0, [] { throw std::runtime_error("nope"); });
    c.invoke("good", 0.0, [&] { ++ran; });
    world.tick();
    EXPECT_EQ(ran, 1);
    // The message names both the call and its object, which is what identifies a lambda in the
    // log.
    EXPECT_TRUE(log.contains(LogLevel::Error, "delayed call 'bad' of 'o'"));
}

TEST_F(WorldTest, DelayedCallsByNameRepeatAndCancel) {
    auto& c = world.createObject("o").addComponent<Counter>();
    int once = 0, rep = 0;
    c.invoke("once", 0.1, [&] { ++once; });
    // The first number is the delay before the first call, the second the time between calls.
    c.invokeRepeating("rep", 0.0, 0.5, [&] { ++rep; });
    EXPECT_TRUE(c.isInvoking("rep"));
    for (int i = 0; i < 60; ++i)
        world.tick(); // one second
    EXPECT_EQ(once, 1);
    EXPECT_EQ(rep, 3); // at 0, 0.5 and 1.0
    // Cancelling goes by the name given at registration, and the second run of 60 ticks shows that
    // no call is left over.
    c.cancelInvoke("rep");
    EXPECT_FALSE(c.isInvoking("rep"));
    for (int i = 0; i < 60; ++i)
        world.tick();
    EXPECT_EQ(rep, 3);
}

TEST_F(WorldTest, DelayedCallsDieWithTheirComponent) {
    auto& o = world.createObject("o");
    auto& c = o.addComponent<Counter>();
    int ran = 0;
    c.invoke("later", 0.5, [&] { ++ran; });
    world.destroy(o);
    // One second of ticks goes well past the 0.5 s delay, so the call would have run if it had
    // outlived its component.
    for (int i = 0; i < 60; ++i)
        world.tick();
    EXPECT_EQ(ran, 0);
}

TEST_F(WorldTest, TimeScaleScalesGameTimeOnly) {
    world.time().timeScale = 2.0f;
    world.tick();
    // At scale 2 the game step is 2/60 s, while the unscaled step stays at 1/60 s.
    EXPECT_FLOAT_EQ(world.time().deltaTime, 2.0f / 60.0f);
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 1.0f / 60.0f);
    EXPECT_NEAR(world.time().time, 2.0 / 60.0, 1e-6);
}

TEST_F(WorldTest, CatchUpIsCappedSoASlowFrameNeverSpirals) {
    // The extra microsecond keeps rounding from leaving the time just short of a full step.
    EXPECT_EQ(world.advanceRealTime(1.0 / 60.0 + 1e-6), 1);
    // Half a step is not enough for a tick, but it is kept for the next call: 0.5 + 0.6 = 1.1
    // steps, which gives one tick below.
    EXPECT_EQ(world.advanceRealTime(0.5 / 60.0), 0);
    EXPECT_EQ(world.advanceRealTime(0.6 / 60.0), 1); // carries the remainder
    // Two seconds would be 120 steps; the cap runs only kMaxCatchUp of them.
    EXPECT_EQ(world.advanceRealTime(2.0), World::kMaxCatchUp);
    EXPECT_EQ(world.advanceRealTime(0.5 / 60.0), 0); // the dropped time is gone
}

TEST_F(WorldTest, FindsByTagNameAndTypeInCreationOrder) {
    auto& a = world.createObject("a");
    a.setTag("Building");
    auto& b = world.createObject("b");
    b.setTag("Building");
    auto& hidden = world.createObject("h");
    hidden.setTag("Building");
    hidden.setActive(false);
    // The component on "b" is added before the one on "a", so the two orders differ: the tag
    // lookup follows the objects (a, b), the type lookup the components (c1, c2).
    auto& c1 = b.addComponent<Counter>();
    auto& c2 = a.addComponent<Counter>();
    hidden.addComponent<Counter>();
    EXPECT_EQ(world.findObjectsWithTag("Building"), (std::vector<GameObject*>{&a, &b}));
    EXPECT_EQ(world.find("b"), &b);
    // Lookups by name and tag leave out inactive objects; the type lookup includes them only when
    // passed true.
    EXPECT_EQ(world.find("h"), nullptr);
    EXPECT_EQ(world.findObjectsOfType<Counter>(), (std::vector<Counter*>{&c1, &c2}));
    EXPECT_EQ(world.findObjectsOfType<Counter>(true).size(), 3u);
}

TEST_F(WorldTest, HierarchyLookups) {
    auto& root = world.createObject("root");
    auto& a = world.createObject("a", &root);
    auto& b = world.createObject("b", &root);
    auto& a1 = world.createObject("x", &a);
    auto& b1 = world.createObject("x", &b);
    EXPECT_EQ(root.findChild("a"), &a);
    // A slash steps down one level, so this finds the "x" under "b" and not the one under "a". If
    // any step is missing, the result is null.
    EXPECT_EQ(root.findChild("b/x"), &b1);
    EXPECT_EQ(root.findChild("missing"), nullptr);
    EXPECT_EQ(root.findChild("a/missing"), nullptr);
    // The search goes depth first in sibling order, so the "x" under "a" is met before the one
    // under "b".
    EXPECT_EQ(root.findDescendant("x"), &a1);
    EXPECT_EQ(root.descendants(), (std::vector<GameObject*>{&a, &a1, &b, &b1}));
    EXPECT_EQ(b.siblingIndex(), 1);
    b.setAsFirstSibling();
    EXPECT_EQ(root.child(0), &b);
    EXPECT_EQ(a.getComponentInParent<Counter>(), nullptr);
}

TEST_F(WorldTest, SetParentKeepsWorldPose) {
    auto& p = world.createObject("p");
    p.transform().localPosition = {10, 0, 0};
    p.transform().setEulerAngles({0, 90, 0});
    auto& c = world.createObject("c");
    c.transform().localPosition = {10, 0, 5};
    // By default the child stays where it is in the world, and its local position and rotation are
    // recomputed against the moved and turned parent.
    c.setParent(&p);
    glm::vec3 w = c.transform().position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, 5, 1e-4);
    // The local yaw is 0 - 90 = -90 degrees, which reads back as 270.
    EXPECT_NEAR(c.transform().localEulerAngles().y, 270, 1e-3); // local yaw undoes the parent's
    EXPECT_NEAR(c.transform().eulerAngles().y, 0, 1e-3);
    // Passing false keeps the local values instead, so the object may jump; without a parent,
    // world and local position are the same.
    c.setParent(nullptr, false);
    EXPECT_EQ(c.transform().position(), c.transform().localPosition);
}

TEST_F(WorldTest, AddedComponentsUpdateFromTheNextTick) {
    struct Spawner : Component {
        Counter* made = nullptr;
        void update() override {
            // The check makes the spawner create a single object, although it updates in both
            // ticks.
            if (!made) made = &world().createObject("late").addComponent<Counter>();
        }
    };
    auto& s = world.createObject("s").addComponent<Spawner>();
    world.tick();
    ASSERT_NE(s.made, nullptr);
    // A component added during the update pass does not join that pass; its first update comes in
    // the next tick.
    EXPECT_EQ(s.made->updates, 0);
    world.tick();
    EXPECT_EQ(s.made->updates, 1);
}

TEST_F(WorldTest, TypeLookupsFollowAddedAndRemovedComponents) {
    auto& o = world.createObject("o");
    EXPECT_EQ(o.getComponent<Counter>(), nullptr); // a cached miss must not hide a later add
    auto& c = o.addComponent<Counter>();
    EXPECT_EQ(o.getComponent<Counter>(), &c);
    // The lookups here come before and after each change on purpose, so a result remembered from
    // an earlier call would be noticed.
    EXPECT_EQ(world.findObjectsOfType<Counter>(), std::vector<Counter*>{&c});
    auto& other = world.createObject("p").addComponent<Counter>();
    EXPECT_EQ(world.findObjectsOfType<Counter>(), (std::vector<Counter*>{&c, &other}));
    o.removeComponent(c);
    EXPECT_EQ(o.getComponent<Counter>(), nullptr);
    world.tick();
    EXPECT_EQ(world.findObjectsOfType<Counter>(), std::vector<Counter*>{&other});
    world.destroy(other.gameObject());
    world.tick();
    // Passing true includes inactive components too, so an empty result means they are gone and
    // not merely hidden.
    EXPECT_TRUE(world.findObjectsOfType<Counter>(true).empty());
}

namespace {

// Hooks reached through every way a class can hold them: inherited, declared protected or
// private, or none at all (the world skips the base's empty hooks).
class ProtectedHooks : public Component {
public:
    int updates = 0, lates = 0;

protected:
    void update() override { ++updates; }
    void lateUpdate() override { ++lates; }
};
// Declares no hook of its own, so looking only at the class itself would wrongly conclude that it
// has none.
class InheritsHooks : public ProtectedHooks {};
class PrivateHooks : public Component {
public:
    int updates = 0;

private:
    void update() override { ++updates; }
};
class NoHooks : public Component {
public:
    int starts = 0;
    // Overrides start but neither update nor lateUpdate, so skipping those two must not skip this
    // one.
    void start() override { ++starts; }
};

} // namespace

TEST_F(WorldTest, EveryOverriddenHookRunsHoweverItIsDeclared) {
    auto& o = world.createObject("o");
    auto& prot = o.addComponent<ProtectedHooks>();
    auto& inherited = o.addComponent<InheritsHooks>();
    auto& priv = o.addComponent<PrivateHooks>();
    auto& none = o.addComponent<NoHooks>();
    for (int i = 0; i < 3; ++i)
        world.tick();
    EXPECT_EQ(prot.updates, 3);
    EXPECT_EQ(prot.lates, 3);
    EXPECT_EQ(inherited.updates, 3);
    EXPECT_EQ(inherited.lates, 3);
    EXPECT_EQ(priv.updates, 3);
    // Start runs once, however many ticks follow.
    EXPECT_EQ(none.starts, 1);
}

TEST_F(WorldTest, StartWaitsForActivationAndKeepsCreationOrder) {
    auto& parent = world.createObject("p");
    parent.setActive(false);
    world.createObject("a", &parent).addComponent<Recorder>();
    world.createObject("b").addComponent<Recorder>();
    world.createObject("c", &parent).addComponent<Recorder>();
    // Only "b" is active here, so it alone is created and started; "a" and "c" wait for their
    // parent.
    world.tick();
    gEvents.clear();
    parent.setActive(true);
    world.createObject("d").addComponent<Recorder>();
    // The second clear removes the "created" and "enable" entries of "a", "c" and "d", leaving the
    // tick alone to be checked.
    gEvents.clear();
    world.tick();
    // All starts come before the first update. "b" has already started and is missing from the
    // starts, and "a" updates before "b" although it became active later, because the order is
    // that of creation.
    EXPECT_EQ(gEvents,
              (std::vector<std::string>{"a:start", "c:start", "d:start", "a:update", "b:update", "c:update",
                                        "d:update", "a:late", "b:late", "c:late", "d:late"}));
}

TEST_F(WorldTest, ComponentsGoneBeforeTheirFirstTickNeverRun) {
    // Both ways to go unstarted: an inactive object destroyed, a component removed.
    auto& hidden = world.createObject("hidden");
    hidden.setActive(false);
    // Its object is inactive through the parent, so not even the created hook has run for this
    // recorder.
    Ref<Recorder> a = world.createObject("a", &hidden).addComponent<Recorder>().ref<Recorder>();
    auto& b = world.createObject("b");
    auto& rb = b.addComponent<Recorder>();
    Ref<Recorder> refB = rb.ref<Recorder>();
    auto& keep = world.createObject("keep").addComponent<Counter>();
    world.destroy(hidden);
    b.removeComponent(rb);
    // Clearing after the removal shows that the disable and destroyed hooks of "b" run in the tick
    // and not inside removeComponent.
    gEvents.clear();
    world.tick();
    world.tick();
    EXPECT_FALSE(a);
    EXPECT_FALSE(refB);
    // "b" was created and enabled, so it gets the matching closing hooks but no start or update.
    // "a" was never created, so it leaves no entry at all, not even "destroyed".
    EXPECT_EQ(gEvents, (std::vector<std::string>{"b:disable", "b:destroyed"}));
    // The leftover component still updates in both ticks, so dropping the unstarted ones did not
    // disturb it.
    EXPECT_EQ(keep.updates, 2);
}
