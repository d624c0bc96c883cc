// A parked car: the swipe that moves it, its straight run, the crash and its cost, the wobble, the
// exit run along the waypoints, and the runs that bad scene data would never end.
#include "parking_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/math/angles.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

using namespace parking_test;

namespace {

class ParkingCarTest : public ParkingFixture {
protected:
    // A car park with an empty field and no obstacles; with exits, an exit zone beyond every lane end
    // (without roadblocks in the way), and with waypoints the road on from each zone.
    void startClearPark(bool exits = false, bool waypoints = false) {
        ParkPlan p;
        p.obstacles = false;
        p.roadblocks = !exits;
        p.laneZones = exits;
        p.waypoints = waypoints;
        startPark(p);
        clearField();
    }

    // A vertical car on cells (4, 6) and (4, 7), facing +Z (up the screen, towards row 0).
    ParkingCarController& carInColumn4(int price = 100) {
        return placeCar(between({4, 6}, {4, 7}), 0.0f, price);
    }

    engine::GameObject& obstacleAt(glm::vec3 at) {
        engine::GameObject& o = world->instantiate("Test Obstacle");
        o.transform().setPosition(at);
        return o;
    }
    float tilt(const ParkingCarController& car) const {
        const float x = car.transform().localEulerAngles().x;
        return x > 180.0f ? x - 360.0f : x;
    }
};

TEST_F(ParkingCarTest, ASwipeAlongTheCarMovesItForwardsOrBackwardsAndOneAcrossItDoesNothing) {
    startClearPark();
    struct Case {
        float degrees; // from the car's forward
        int direction; // 0: no move
    };
    const Case cases[] = {{0, 1},   {60, 1},   {64, 1},   {66, 0},  {90, 0},
                          {114, 0}, {116, -1}, {120, -1}, {180, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees");
        ParkingCarController& car = carInColumn4();
        car.moveDirection = 5; // neither answer
        engine::LogCapture log;
        // Both ends on the floor beside the car, so the swipe lies flat.
        const glm::vec3 from = cellAt(7, 5);
        const float r = glm::radians(c.degrees);
        const glm::vec3 to = from + 6.0f * glm::vec3(std::sin(r), 0.0f, std::cos(r));
        car.MoveCarWithSwipe(screenOf(from), screenOf(to));
        EXPECT_EQ(car.isMoving, c.direction != 0);
        if (c.direction != 0) {
            EXPECT_EQ(car.moveDirection, c.direction);
        }
        EXPECT_TRUE(log.contains("MOVE DIRECTION: " + std::to_string(c.direction == 0 ? 5 : c.direction)));
        world->destroy(car.gameObject());
        world->tick();
    }
    // Two rays that meet nothing: both ends are the world origin, the swipe has no length, and the
    // car goes forwards.
    for (engine::GameObject* child : park->gameObject().children())
        if (child->name() == "Ground") child->getComponent<engine::BoxCollider>()->setEnabled(false);
    ParkingCarController& car = carInColumn4();
    car.MoveCarWithSwipe(screenOf(cellAt(8, 9)), screenOf(cellAt(0, 9)));
    EXPECT_TRUE(car.isMoving);
    EXPECT_EQ(car.moveDirection, 1);
    // A moving car takes no swipe.
    engine::LogCapture log;
    car.MoveCarWithSwipe(screenOf(cellAt(8, 9)), screenOf(cellAt(0, 9)));
    EXPECT_FALSE(log.contains("MOVE DIRECTION"));
}

TEST_F(ParkingCarTest, APressOnACarSwipesItOnceItHasBeenDragged35Pixels) {
    startClearPark(true, true);
    ParkingCarController& car = carInColumn4();
    const glm::vec2 onCar = screenOf(car.transform().position());
    engine::LogCapture log;
    // 34 pixels up: nothing. The next press measures from its own start.
    drag(onCar, {{0, -17}, {0, -17}});
    EXPECT_FALSE(car.isMoving);
    drag(onCar, {{0, -20}});
    EXPECT_FALSE(car.isMoving);
    // Another press: at 35 pixels the car goes, once, however far the drag goes on; the camera holds
    // still while the press lasts.
    auto& input = engine::Input::instance();
    input.pointerDown(onCar.x, onCar.y);
    world->tick();
    EXPECT_FALSE(camera->enabled());
    glm::vec2 at = onCar;
    for (float step : {-20.0f, -15.0f, -60.0f, -60.0f}) {
        at.y += step;
        input.pointerMove(at.x, at.y);
        world->tick();
    }
    EXPECT_TRUE(car.isMoving);
    EXPECT_EQ(car.moveDirection, 1);
    EXPECT_FALSE(camera->enabled());
    input.pointerUp(at.x, at.y);
    world->tick();
    EXPECT_TRUE(camera->enabled()) << "the camera the car park held is back once the press ends";
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const engine::LogLine& l) {
                                return l.text.find("MOVE DIRECTION") != std::string::npos;
                            }),
              1);
}

TEST_F(ParkingCarTest, ADragThatStartsBesideACarAndPassesOverItSelectsIt) {
    startClearPark(true, true);
    ParkingCarController& car = carInColumn4();
    // The view stays where it is (a drag that starts off a car pans it otherwise).
    camera->setEnabled(false);
    const glm::vec2 beside = screenOf(car.transform().position() + glm::vec3(-1.7f, 0.0f, 0.0f));
    // Across onto the car, then down its length: the swipe runs from beside it, down and to the
    // right, which is backwards.
    const float onto = screenOf(car.transform().position()).x - beside.x;
    ASSERT_LT(onto, 35.0f);
    drag(beside, {{onto, 0}, {0, 40}});
    EXPECT_TRUE(car.isMoving);
    EXPECT_EQ(car.moveDirection, -1);
    EXPECT_FALSE(camera->enabled()) << "the car park turns on no camera it did not turn off";
}

TEST_F(ParkingCarTest,
       NoSwipeIsReadOverTheUiOrWhileTheFloorsClicksAreLockedAndOnlyItsOwnCameraIsTurnedBackOn) {
    startClearPark(true, true);
    ParkingCarController& car = carInColumn4();
    const glm::vec2 onCar = screenOf(car.transform().position());
    FactoryManager::isPointerOverUi = [] { return true; };
    drag(onCar, {{0, -50}});
    EXPECT_FALSE(car.isMoving);
    EXPECT_TRUE(camera->enabled());
    FactoryManager::isPointerOverUi = [] { return false; };
    FactoryManager::areClicksLocked = true;
    drag(onCar, {{0, -50}});
    EXPECT_FALSE(car.isMoving);
    FactoryManager::areClicksLocked = false;
    // A camera someone else switched off stays off.
    camera->setEnabled(false);
    drag(onCar, {{0, -50}});
    EXPECT_TRUE(car.isMoving);
    EXPECT_FALSE(camera->enabled());
    drag(screenOf(cellAt(8, 8)), {{0, -50}});
    EXPECT_FALSE(camera->enabled());
}

TEST_F(ParkingCarTest, ACrashCostsTenOfThePriceDownToNothingShowsARedTenAndLeavesTheCarSwipeable) {
    startClearPark();
    ParkingCarController& car = carInColumn4(15);
    const engine::GameObject& block = obstacleAt(cellAt(4, 2));
    car.puff->gameObject().setActive(false);
    for (int expected : {5, 0, 0}) {
        SCOPED_TRACE("price " + std::to_string(expected));
        for (FlyingCoin* c : labels(true))
            world->destroy(c->gameObject());
        audio->clearEvents();
        const float before = car.transform().position().z;
        car.MoveCarByManager(true);
        runUntilParked(car);
        EXPECT_FALSE(car.isMoving);
        EXPECT_FALSE(car.collidedWithObstacle);
        EXPECT_TRUE(car.gameObject().compareTag("Parking Car"));
        EXPECT_EQ(car.gameObject().getComponent<BeltItem>()->price, expected);
        EXPECT_EQ(sounds("car_sound"), 1);
        EXPECT_EQ(sounds("car_bang"), 1);
        const auto red = labels(true);
        ASSERT_EQ(red.size(), 1u);
        EXPECT_EQ(red[0]->value, 10);
        // It stopped short of the obstacle and slid back a little from where it stopped.
        const float front = car.transform().position().z + 3.0f;
        EXPECT_LT(front, block.transform().position().z - 1.5f);
        EXPECT_GE(car.transform().position().z, before - 0.5f);
        EXPECT_TRUE(car.puff->gameObject().activeSelf());
        EXPECT_TRUE(car.puff->emissionEnabled());
        EXPECT_FALSE(car.wheel1->emissionEnabled());
    }
}

TEST_F(ParkingCarTest, ACarTouchingWhatBlocksItCrashesOnTheSpotAndOneItHitsWobbles) {
    startClearPark();
    // An obstacle just ahead: the stop distance is below 0.
    ParkingCarController& car = carInColumn4(50);
    obstacleAt(car.transform().position() + glm::vec3(0.0f, 0.0f, 4.6f));
    const glm::vec3 at = car.transform().position();
    car.MoveCarByManager(true);
    EXPECT_EQ(car.gameObject().getComponent<BeltItem>()->price, 40) << "the drop back starts at once";
    runUntilParked(car);
    EXPECT_LT(car.transform().position().z, at.z);

    // A car that meets a parked car tilts it and lets it go back level.
    ParkingCarController& hitter = placeCar(between({7, 6}, {7, 7}), 0.0f);
    ParkingCarController& hit = placeCar(between({7, 2}, {7, 3}), 0.0f);
    hitter.MoveCarByManager(true);
    EXPECT_EQ(hitter.accidentCar.get(), &hit);
    float most = 0.0f;
    for (int i = 0; i < 120; ++i) {
        world->tick();
        most = std::max(most, std::abs(tilt(hit)));
    }
    EXPECT_NEAR(most, 3.0f, 0.5f);
    EXPECT_NEAR(tilt(hit), 0.0f, 1e-3f);
}

TEST_F(ParkingCarTest, OneWobbleAtATimeSoTheCarEndsLevel) {
    startPark();
    clearField();
    ParkingCarController& car = carInColumn4();
    car.BounceCarAfterCollision();
    world->tick();
    world->tick();
    car.BounceCarAfterCollision();
    world->tick();
    car.BounceCarAfterCollision();
    run(1.0);
    EXPECT_NEAR(tilt(car), 0.0f, 1e-3f);
}

TEST_F(ParkingCarTest, ACarThatReachesAnExitZoneSteersToItsWaypointUntaggedAndIsDestroyedAtTheEnd) {
    startClearPark(true, true);
    ParkingCarController& car = carInColumn4();
    engine::Ref<engine::GameObject> made(&car.gameObject());
    car.MoveCarByManager(true);
    EXPECT_EQ(car.accidentCar.get(), nullptr);
    bool drifted = false, untagged = false;
    for (int i = 0; i < 300 && made; ++i) {
        world->tick();
        if (!made) break;
        drifted = drifted || sounds("car_drift") == 1;
        untagged = untagged || made->compareTag("Untagged");
        if (car.onExitRun()) {
            EXPECT_TRUE(car.isMoving);
            // No swipe moves a car on its way out.
            engine::LogCapture log;
            car.MoveCarWithSwipe(screenOf(cellAt(1, 1)), screenOf(cellAt(1, 3)));
            EXPECT_FALSE(log.contains("MOVE DIRECTION"));
        }
    }
    EXPECT_FALSE(made) << "the despawn zone took it";
    EXPECT_TRUE(drifted);
    EXPECT_TRUE(untagged);
    EXPECT_EQ(sounds("car_bang"), 0);
}

TEST_F(ParkingCarTest, AnExitZoneWithoutAWaypointAndTheZoneExitZone5LeaveTheCarNoWayOut) {
    startClearPark(true, true);
    engine::GameObject* zone = world->find("Exit Lane Top 4");
    ASSERT_NE(zone, nullptr);
    for (const char* name : {"Exit Zone5", "no waypoint"}) {
        SCOPED_TRACE(name);
        zone->setName(name);
        if (std::string(name) == "no waypoint") world->destroy(*zone->findChild("Exit Point"));
        ParkingCarController& car = carInColumn4();
        engine::Ref<engine::GameObject> made(&car.gameObject());
        engine::LogCapture log;
        car.MoveCarByManager(true);
        run(2.0);
        EXPECT_FALSE(made);
        EXPECT_EQ(sounds("car_drift"), 0);
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "its exit zone has no waypoint"));
    }
}

TEST_F(ParkingCarTest, ARunThatNeverEndsIsGivenUp) {
    startClearPark(true, true);
    // A lane with nothing at its end: the car comes back to its place, unharmed.
    ParkingCarController& free = placeCar(between({2, 4}, {3, 4}), 270.0f, 80);
    for (engine::GameObject* o : world->allObjects())
        if (o->name() == "Exit Lane Left 4" || o->name() == "Despawn Left 4") world->destroy(*o);
    world->tick();
    const glm::vec3 at = free.transform().position();
    engine::LogCapture log;
    free.MoveCarByManager(true);
    run(8.0);
    EXPECT_FALSE(free.isMoving);
    EXPECT_LT(glm::distance(free.transform().position(), at), 1e-3f);
    EXPECT_EQ(free.gameObject().getComponent<BeltItem>()->price, 80);
    EXPECT_TRUE(free.gameObject().compareTag("Parking Car"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "without meeting anything; back to its place"));

    // An exit road without its end: the car is taken off it.
    for (auto& d : despawns)
        if (d) world->destroy(*d);
    ParkingCarController& out = carInColumn4();
    engine::Ref<engine::GameObject> made(&out.gameObject());
    out.MoveCarByManager(true);
    for (int i = 0; i < 120 * 60 && made; ++i)
        world->tick();
    EXPECT_FALSE(made);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "it never reached the end of the exit road"));
}

TEST_F(ParkingCarTest, ACarParkedInTheLaneOfARunTowardsAnExitZoneMakesItACrash) {
    startClearPark(true);
    ParkingCarController& car = carInColumn4(30);
    car.MoveCarByManager(true);
    world->tick();
    // The ray saw the zone; then a car is parked ahead of it.
    placeCar(between({4, 0}, {4, 1}), 0.0f);
    runUntilParked(car);
    EXPECT_FALSE(car.isMoving);
    EXPECT_TRUE(car.gameObject().compareTag("Parking Car"));
    EXPECT_EQ(car.gameObject().getComponent<BeltItem>()->price, 20);
    EXPECT_EQ(sounds("car_bang"), 1);
}

} // namespace
