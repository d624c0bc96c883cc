/*
 * Moves boxes about in a real World and checks which pairs the physics step reports as having
 * newly met. The fixture's helper gives each object a Recorder, whose list grows by one name per
 * onTriggerEnter call and is not cleared during a test, so the expected lists are cumulative.
 * Control goes from setPosition to world.tick and from there to the handlers. A tick also covers
 * the path travelled since the previous one, so tests of fast movement tick once first to fix the
 * starting place. The last test leaves the world out and feeds plain numbers to the overlap
 * function.
 */
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/angles.hpp"
#include "engine/physics/physics.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;

namespace {

// Copies the name instead of keeping the object, so the list can still be read after the other
// object has been destroyed.
struct Recorder : Component {
    std::vector<std::string> entered;
    void onTriggerEnter(GameObject& other) override { entered.push_back(other.name()); }
};

struct Thrower : Component {
    void onTriggerEnter(GameObject&) override { throw std::runtime_error("bad handler"); }
};

// Destroys the visitor from inside the callback, while the step is still handing out events.
struct DestroyOnEnter : Component {
    void onTriggerEnter(GameObject& other) override { world().destroy(other); }
};

class TriggerTest : public ::testing::Test {
protected:
    World world;
    // Physics is in place before a test creates its first object. GoogleTest builds a new fixture
    // for each test, so worlds and logs are not shared.
    TriggerTest() { Physics::install(world); }

    // Sizes are full edge lengths centred on the position: a size of 4 at 0 spans -2 to 2. The
    // Recorder is added here, ahead of handlers a test adds later.
    GameObject& object(const std::string& name, glm::vec3 pos, glm::vec3 size, bool trigger) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(pos);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        o.addComponent<Recorder>();
        return o;
    }
    // Works only for objects that have a Recorder, as the result of the lookup is used without a
    // check.
    static const std::vector<std::string>& log(GameObject& o) { return o.getComponent<Recorder>()->entered; }
    using Names = std::vector<std::string>;
};

TEST_F(TriggerTest, EnterOnceWhileInsideAndAgainAfterLeaving) {
    GameObject& zone = object("zone", {0, 0, 0}, {4, 4, 4}, true);
    GameObject& car = object("car", {0, 0, 10}, {2, 2, 2}, false);
    world.tick();
    EXPECT_TRUE(log(zone).empty());

    // The car now spans z 0 to 2 and the zone -2 to 2. Two ticks inside must still give one event.
    car.transform().setPosition({0, 0, 1});
    world.tick();
    world.tick();
    EXPECT_EQ(log(zone), Names{"car"});
    EXPECT_EQ(log(car), Names{"zone"});

    // The tick out here is what ends the pair. Without it the car would only go from 1 to -1
    // within the zone, and no second event would be due.
    car.transform().setPosition({0, 0, 10});
    world.tick();
    car.transform().setPosition({0, 0, -1});
    world.tick();
    EXPECT_EQ(log(zone), (Names{"car", "car"}));
    EXPECT_EQ(log(car), (Names{"zone", "zone"}));
}

TEST_F(TriggerTest, APairAtRestKeepsTouchingUntilItParts) {
    GameObject& zone = object("zone", {0, 0, 0}, {4, 4, 4}, true);
    GameObject& car = object("car", {0, 0, 0}, {2, 2, 2}, false);
    for (int i = 0; i < 5; ++i)
        world.tick();
    EXPECT_EQ(log(zone), Names{"car"});
    car.transform().setPosition({0, 0, 0.5f}); // moves, still inside
    world.tick();
    // This time the zone moves and not the car. It spans z -1.8 to 2.2 and the car -0.5 to 1.5, so
    // the contact is unbroken.
    zone.transform().setPosition({0, 0, 0.2f});
    world.tick();
    EXPECT_EQ(log(zone), Names{"car"});
    // Turned solid while resting, then a trigger again: the pair meets anew.
    zone.getComponent<BoxCollider>()->isTrigger = false;
    // Lets the step see the pair while both boxes are solid, which ends the contact before the
    // flag is turned back.
    world.tick();
    zone.getComponent<BoxCollider>()->isTrigger = true;
    world.tick();
    EXPECT_EQ(log(zone), (Names{"car", "car"}));
}

TEST_F(TriggerTest, SolidBoxesAndBoxesOfOneObjectNeverTrigger) {
    GameObject& a = object("a", {0, 0, 0}, {4, 4, 4}, false);
    GameObject& b = object("b", {1, 0, 0}, {4, 4, 4}, false);
    // This box shares its centre with a's solid one, so the two overlap, yet boxes of one object
    // do not form a pair. The overlap of the solid boxes of a and b adds no event either, hence
    // one entry on each side.
    auto& own = a.addComponent<BoxCollider>();
    own.isTrigger = true;
    world.tick();
    EXPECT_EQ(log(a), Names{"b"}) << "only b, once, and never a's own boxes";
    EXPECT_EQ(log(b), Names{"a"});
}

TEST_F(TriggerTest, FastMoverThatCrossesAThinZoneInOneTickFires) {
    GameObject& zone = object("zone", {0, 0, 0}, {6, 4, 2}, true);
    GameObject& car = object("car", {0, 0, -15}, {2, 1, 4}, false);
    GameObject& passer = object("passer", {10, 0, -15}, {2, 1, 4}, false);
    world.tick();
    // The car spans z -17 to -13 before the move and 13 to 17 after it, while the zone spans -1 to
    // 1. Neither end position overlaps, so only the swept path can find the meeting. The passer
    // keeps to x 9 to 11, clear of the zone's -3 to 3.
    car.transform().setPosition({0, 0, 15});     // 30 units through the 2-unit zone
    passer.transform().setPosition({10, 0, 15}); // a parallel lane beside the zone
    world.tick();
    EXPECT_EQ(log(zone), Names{"car"});
    world.tick();
    EXPECT_EQ(log(zone), Names{"car"});

    // Both moving: a zone carried along with the car never meets anything new.
    GameObject& carrier = object("carrier", {50, 0, 0}, {2, 2, 2}, true);
    GameObject& rider = object("rider", {50, 0, 10}, {2, 2, 2}, false);
    world.tick();
    // Both move by 30, so the gap stays at 10 and the relative motion is zero. Sweeping the rider
    // alone from 10 to 40 against the carrier's new place at 30 would report a false hit.
    carrier.transform().setPosition({50, 0, 30});
    rider.transform().setPosition({50, 0, 40});
    world.tick();
    EXPECT_TRUE(log(carrier).empty());
}

TEST_F(TriggerTest, DiagonalPathPastARotatedZoneCornerDoesNotFire) {
    // A zone turned 45 degrees; the mover's path crosses the zone's bounding box but not the zone.
    GameObject& zone = object("zone", {0, 0, 0}, {2, 2, 2}, true);
    // The turned square reaches 1.41 along each axis, so its bounds hold the path's point (1.25,
    // 1.25). The zone itself ends where x + z = 1.41, and the mover's nearest corner only gets
    // down to 2.3.
    zone.transform().setEulerAngles({0, 45, 0});
    // Along x + z = 2.5: inside the zone's axis-aligned bounds near their corner, outside the zone.
    GameObject& mover = object("mover", {11.25f, 0, -8.75f}, {0.2f, 0.2f, 0.2f}, false);
    world.tick();
    mover.transform().setPosition({-8.75f, 0, 11.25f});
    world.tick();
    EXPECT_TRUE(log(zone).empty());
    mover.transform().setPosition({-10, 0, 11}); // along x + z = 1 on the way back it crosses the zone
    mover.getComponent<BoxCollider>()->resetSweep();
    world.tick();
    mover.transform().setPosition({10, 0, -9});
    world.tick();
    EXPECT_EQ(log(zone), Names{"mover"});
}

TEST_F(TriggerTest, ResetSweepTeleportsWithoutTouchingThePath) {
    GameObject& zone = object("zone", {0, 0, 0}, {2, 2, 2}, true);
    GameObject& car = object("car", {0, 0, -15}, {2, 1, 4}, false);
    world.tick();
    car.transform().setPosition({0, 0, 15});
    // The same 30-unit jump fires in the fast mover test. After the reset only the place of
    // arrival counts, and that is clear of the zone.
    car.getComponent<BoxCollider>()->resetSweep();
    world.tick();
    EXPECT_TRUE(log(zone).empty());
}

TEST_F(TriggerTest, DisabledCollidersAreIgnoredAndEnablingInsideFires) {
    GameObject& zone = object("zone", {0, 0, 0}, {4, 4, 4}, true);
    GameObject& car = object("car", {0, 0, 0}, {2, 2, 2}, false);
    auto* collider = car.getComponent<BoxCollider>();
    collider->setEnabled(false);
    world.tick();
    EXPECT_TRUE(log(zone).empty());
    collider->setEnabled(true);
    world.tick();
    EXPECT_EQ(log(zone), Names{"car"});
    // Switching off the whole object ends the contact just as disabling its collider does, so
    // coming back inside counts as a new meeting.
    car.setActive(false);
    world.tick();
    car.setActive(true);
    world.tick();
    EXPECT_EQ(log(zone), (Names{"car", "car"}));
    // A disabled handler hears nothing.
    car.getComponent<Recorder>()->setEnabled(false);
    // Parting and meeting again forces a fresh event. The car's two entries both date from before
    // its Recorder was disabled.
    collider->setEnabled(false);
    world.tick();
    collider->setEnabled(true);
    world.tick();
    EXPECT_EQ(log(car), (Names{"zone", "zone"}));
}

TEST_F(TriggerTest, ThrowingAndDestroyingHandlersLeaveTheStepSound) {
    LogCapture capture;
    GameObject& zone = object("despawn", {0, 0, 0}, {4, 4, 4}, true);
    zone.addComponent<Thrower>();
    zone.addComponent<DestroyOnEnter>();
    // Refs are held because the objects die during the tick: a Ref then tests false, where a plain
    // reference would dangle.
    Ref<GameObject> car = object("car", {0, 0, 0}, {2, 2, 2}, false).ref();
    Ref<GameObject> other = object("other", {1, 0, 0}, {2, 2, 2}, false).ref();
    world.tick();
    // The throw ends only that call: the later component still destroys both visitors.
    EXPECT_EQ(capture.count(LogLevel::Error), 2);
    EXPECT_FALSE(car);
    EXPECT_FALSE(other);
    EXPECT_EQ(log(zone), (Names{"car", "other"}));
    world.tick();
    EXPECT_EQ(log(zone).size(), 2u);
}

TEST_F(TriggerTest, ManyTilesOnlyTheOnesTouchedFire) {
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 20; ++z)
            object("tile " + std::to_string(x) + "," + std::to_string(z), {x * 10.0f, -0.5f, z * 10.0f},
                   {10, 1, 10}, false);
    GameObject& probe = object("probe", {52, -0.5f, 73}, {1, 0.5f, 1}, true);
    world.tick();
    EXPECT_EQ(log(probe), Names{"tile 5,7"});
    // Tiles are 10 wide and centred on multiples of 10, so tile 5 spans x 45 to 55. Going from 52
    // to 82 crosses the borders at 55, 65 and 75. Tile 5,7 was already touching and is not
    // reported again.
    probe.transform().setPosition({82, -0.5f, 73}); // across tiles 6 and 7 to 8
    world.tick();
    EXPECT_EQ(log(probe), (Names{"tile 5,7", "tile 6,7", "tile 7,7", "tile 8,7"}));
}

TEST_F(TriggerTest, InstallTwiceSendsOneEvent) {
    // The fixture's constructor has already installed physics, so a second independent step would
    // log the car twice.
    Physics::install(world);
    GameObject& zone = object("zone", {0, 0, 0}, {4, 4, 4}, true);
    object("car", {0, 0, 0}, {2, 2, 2}, false);
    world.tick();
    EXPECT_EQ(log(zone), Names{"car"});
}

TEST(SweptOverlap, Cases) {
    auto cube = [](glm::vec3 c, float half) {
        OrientedBox b;
        b.centre = c;
        b.half = glm::vec3(half);
        return b;
    };
    // aEnd is where the moving cube finishes, so it starts at aEnd - motion: 10 with a motion of
    // 20 runs from -10 to 10. Cubes of half size 1 overlap when their centres are less than 2
    // apart on every axis at the same moment; exactly 2 is only touching. The pass beside follows
    // z = x + 5, so while x is between -2 and 2, z is between 3 and 7 and misses.
    struct Case {
        const char* what;
        glm::vec3 aEnd, motion;
        bool expected;
    } cases[] = {
        {"resting apart", {3, 0, 0}, {0, 0, 0}, false},
        {"resting inside", {0.5f, 0, 0}, {0, 0, 0}, true},
        {"faces touching only", {2, 0, 0}, {0, 0, 0}, false},
        {"passed straight through", {10, 0, 0}, {20, 0, 0}, true},
        {"stopped short", {-3, 0, 0}, {5, 0, 0}, false},
        {"diagonal pass beside", {10, 0, 15}, {20, 0, 20}, false},
        {"diagonal pass through", {10, 0, 10}, {20, 0, 20}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Physics::sweptOverlap(cube(c.aEnd, 1), c.motion, cube({0, 0, 0}, 1)), c.expected) << c.what;
}

} // namespace
