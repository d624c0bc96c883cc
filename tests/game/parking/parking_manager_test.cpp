// The car park's grid, its obstacles and roadblocks, the placement of arriving cars, the parking
// attendant and the full car park.
#include "parking_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/core/state_report.hpp"
#include "engine/platform/random.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>

using namespace parking_test;

namespace {

// Drives the car park from outside: a test builds a park, seeds the random generator where the
// outcome is drawn, hands cars over and compares what happened with tables or with sums made from
// the grid. The helpers read the current park and the plan's size, so startPark has to run first.
// After that the order is clearField, then blockCell and border records, then onlyCandidates,
// because clearField refills the candidate list the other two cut down. A car that finds no place
// is destroyed although AddCar returned true, so tests expecting that hold it in a Ref and tick
// before looking.
class ParkingManagerTest : public ParkingFixture {
protected:
    // The border cell a roadblock record stands beside.
    Place borderCellOf(const ObstacleCell& o) const {
        // Records lie one step outside the grid, so clamping brings them back to the cell they
        // serve: in a park of 10, (-1, 4) gives (0, 4) and (10, 4) gives (9, 4). At a corner, (-1,
        // 0) and (0, -1) both give (0, 0).
        return {std::clamp(o.x, 0, n() - 1), std::clamp(o.y, 0, n() - 1)};
    }
    // The coordinates are those of the record, outside the grid, not of the border cell: the left
    // end of row 4 is (-1, 4), and its right end is (n(), 4).
    bool hasRoadblock(int x, int y) const {
        return std::any_of(park->borderObstacles.begin(), park->borderObstacles.end(),
                           [x, y](const ObstacleCell& o) { return o.x == x && o.y == y; });
    }
    // Whether a car on these cells of one row (horizontal) or column has an end of its lane free of
    // obstacles and roadblocks; worked out here from the grid, not by the car park's own walk.
    bool laneOpen(const std::set<Place>& cells, bool horizontal) const {
        // Starting values beyond both ends, so the first cell replaces them. A horizontal car on
        // (2, 4) and (3, 4) ends with lane 4, lo 2 and hi 3. The set must not be empty, as the
        // lane is read from its first cell.
        int lo = n(), hi = -1;
        const int lane = horizontal ? cells.begin()->second : cells.begin()->first;
        for (auto [x, y] : cells) {
            lo = std::min(lo, horizontal ? x : y);
            hi = std::max(hi, horizontal ? x : y);
        }
        // A place without a marker blocks just as an obstacle does. Parked cars are not looked at,
        // because they do not close a lane.
        auto blocked = [&](int i) {
            const ParkingFieldCell* c = horizontal ? park->Cell(i, lane) : park->Cell(lane, i);
            return !c || c->occupiedByObstalce;
        };
        // The low end is open when no roadblock stands at -1 and cells 0 to lo are clear, the
        // car's own low cell included. The high end mirrors this from hi to n() - 1.
        bool low = !(horizontal ? hasRoadblock(-1, lane) : hasRoadblock(lane, -1));
        for (int i = 0; i <= lo && low; ++i)
            low = !blocked(i);
        bool high = !(horizontal ? hasRoadblock(n(), lane) : hasRoadblock(lane, n()));
        for (int i = hi; i < n() && high; ++i)
            high = !blocked(i);
        return low || high;
    }
    // A car lying along X has a forward x of 1 or -1, at yaw 90 or 270; one lying along Z has
    // about 0. The tolerance takes up the rounding of the rotation.
    static bool horizontalCar(const ParkingCarController& car) {
        return std::abs(std::abs(car.transform().forward().x) - 1.0f) < 1e-3f;
    }
};

// Repeats the set-up under 24 seeds because it is random: the limits must hold for each seed,
// while the corner with two roadblocks has to turn up in at least one of them.
TEST_F(ParkingManagerTest, TheSetUpFilesTheGridAndScattersObstaclesAndRoadblocksOnDistinctCells) {
    startPark();
    bool cornerWithTwo = false;
    for (int seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Seeded before addPark, since the obstacles and roadblocks are drawn while the scene
        // loads.
        engine::Random::seed(static_cast<std::uint64_t>(seed));
        // The parks stand 300 units apart along X, more than the 200 units of a park's floor, so
        // no two of them overlap.
        const glm::vec3 origin{300.0f * static_cast<float>(seed), 0.0f, -500.0f};
        ParkingManager& p = addPark(origin, "park " + std::to_string(seed));
        // Every grid place has its marker, 4 units apart from the starting point.
        ASSERT_EQ(p.gameField.size(), 100u);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                ParkingFieldCell* c = p.Cell(x, y);
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->x, x);
                EXPECT_EQ(c->y, y);
                EXPECT_LT(glm::distance(c->position, cellAt(x, y, origin)), 1e-4f);
            }
        // At most one obstacle a cell, at most parkingDimension of them, each with its object there.
        std::vector<glm::vec3> objects;
        std::vector<glm::vec3> roadblocks;
        // Obstacles and roadblocks carry the same tag, so the depth of the box tells them apart: 3
        // units for an obstacle, 1.2 for a roadblock.
        for (engine::GameObject* child : p.gameObject().children())
            if (child->compareTag("Parking Obstacle")) {
                const float depth = child->getComponent<engine::BoxCollider>()->size.z;
                (depth < 2.0f ? roadblocks : objects).push_back(child->transform().position());
            }
        int blocked = 0;
        for (auto& [key, cell] : p.gameField)
            if (cell->occupiedByObstalce) {
                ++blocked;
                EXPECT_FALSE(cell->isFree);
                EXPECT_EQ(
                    std::count_if(objects.begin(), objects.end(),
                                  [&](glm::vec3 o) { return glm::distance(o, cell->position) < 1e-3f; }),
                    1)
                    << key;
            }
        EXPECT_GE(blocked, 1);
        EXPECT_LE(blocked, 10);
        EXPECT_EQ(objects.size(), static_cast<std::size_t>(blocked));
        EXPECT_EQ(p.activeFieldObstacles.size(), static_cast<std::size_t>(blocked));
        // The two lists split the grid between them: with 7 cells blocked, 93 must be left as
        // candidates.
        EXPECT_EQ(p.activeFieldWOObstacles.size() + p.activeFieldObstacles.size(), 100u);

        // Ten border cells drawn, each once; a corner may carry two records, one for its row and one
        // for its column. Every record lies just outside the grid, its roadblock 3.5 units out.
        std::set<Place> served;
        std::map<Place, int> perCell;
        for (const ObstacleCell& o : p.borderObstacles) {
            const bool outsideX = o.x == -1 || o.x == 10;
            const bool outsideY = o.y == -1 || o.y == 10;
            // Exactly one coordinate may lie outside. Both inside, as in (4, 4), or both outside,
            // as in (-1, -1), would make the two flags equal and fail.
            EXPECT_NE(outsideX, outsideY) << o.x << "," << o.y;
            EXPECT_FALSE(o.isFree);
            const Place cell = borderCellOf(o);
            served.insert(cell);
            ++perCell[cell];
            // The grid's y grows towards -Z, so the signs for y are reversed. Record (4, -1)
            // serves cell (4, 0) and its roadblock stands at +3.5 in Z; record (10, 4) serves (9,
            // 4), with its roadblock at +3.5 in X.
            const glm::vec3 out{o.x == -1   ? -3.5f
                                : o.x == 10 ? 3.5f
                                            : 0.0f,
                                0.0f,
                                o.y == -1   ? 3.5f
                                : o.y == 10 ? -3.5f
                                            : 0.0f};
            const glm::vec3 expected = cellAt(cell.first, cell.second, origin) + out;
            EXPECT_EQ(std::count_if(roadblocks.begin(), roadblocks.end(),
                                    [&](glm::vec3 r) { return glm::distance(r, expected) < 1e-3f; }),
                      1)
                << o.x << "," << o.y;
        }
        EXPECT_EQ(served.size(), 10u);
        EXPECT_EQ(roadblocks.size(), p.borderObstacles.size());
        // Ten border cells with one record each, plus a second one for each of the four corners,
        // make 14 at most.
        EXPECT_LE(p.borderObstacles.size(), 14u);
        for (auto [cell, records] : perCell) {
            const bool corner =
                (cell.first == 0 || cell.first == 9) && (cell.second == 0 || cell.second == 9);
            EXPECT_LE(records, corner ? 2 : 1);
            cornerWithTwo = cornerWithTwo || records == 2;
        }
    }
    EXPECT_TRUE(cornerWithTwo) << "no seed gave a corner both roadblocks";
}

TEST_F(ParkingManagerTest, AMissingMarkerIsLoggedAndClosesItsLane) {
    // The capture has to exist before startPark, because the warning is logged while the park is
    // set up.
    engine::LogCapture log;
    ParkPlan p;
    p.missing = {{3, 4}};
    startPark(p);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "no cell marker for 1 of the 100 grid places (the first at 3:4)"));
    EXPECT_EQ(park->Cell(3, 4), nullptr);
    EXPECT_EQ(park->gameField.size(), 99u);
    clearField();
    // From (5, 4) the walk to the left meets the gap at 3, so the row counts as free through its
    // right end alone. The roadblock added at (10, 4) then leaves it no open end.
    EXPECT_TRUE(park->CheckForFreeExit(5, 4, true)) << "the right end is open";
    park->borderObstacles.push_back({10, 4, false});
    EXPECT_FALSE(park->CheckForFreeExit(5, 4, true)) << "the gap closes the left end";
    EXPECT_TRUE(park->CheckForFreeExit(5, 4, false)) << "the column is another lane";
    // A horizontal car beside the gap takes the cell on its other side.
    onlyCandidates({{4, 4}});
    park->borderObstacles.clear();
    // Several seeds, so that either orientation can be drawn. The candidate list is set once
    // before the loop, so (4, 4) must be available again after each car is destroyed.
    for (int seed = 1; seed <= 8; ++seed) {
        engine::Random::seed(static_cast<std::uint64_t>(seed));
        ParkingCarController* car = addCar();
        ASSERT_NE(car, nullptr);
        const std::set<Place> cells = cellsOf(*car);
        EXPECT_EQ(cells.count(Place{3, 4}), 0u);
        // A horizontal car would take (3, 4) on its left, but the grid does not hold that place,
        // so it falls back to (5, 4). A vertical car takes the upper cell (4, 3), which the gap
        // does not touch.
        const std::set<Place> expected =
            horizontalCar(*car) ? std::set<Place>{{4, 4}, {5, 4}} : std::set<Place>{{4, 4}, {4, 3}};
        EXPECT_EQ(cells, expected);
        world->destroy(car->gameObject());
        world->tick();
    }
}

TEST_F(ParkingManagerTest, ALaneIsFreeWhenOneOfItsEndsHasNoObstacleAndNoRoadblock) {
    startPark();
    struct Case {
        const char* what;
        std::vector<Place> obstacles;
        std::vector<Place> roadblocks;
        Place cell;
        bool horizontal;
        bool free;
    };
    // An end is closed by a roadblock or by an obstacle between it and the cell, and the lane is
    // refused when both ends are closed. For the corner (0, 0), the row loses its left end to (-1,
    // 0) and its right end to the obstacle at (5, 0); the column loses its ends to (0, -1) and (0,
    // 5).
    const Case cases[] = {
        {"an empty row", {}, {}, {4, 4}, true, true},
        {"an obstacle on the left only", {{1, 4}}, {}, {4, 4}, true, true},
        {"an obstacle left, a roadblock right", {{1, 4}}, {{10, 4}}, {4, 4}, true, false},
        {"a roadblock left only", {}, {{-1, 4}}, {4, 4}, true, true},
        {"roadblocks at both ends", {}, {{-1, 4}, {10, 4}}, {4, 4}, true, false},
        {"obstacles on both sides", {{1, 4}, {8, 4}}, {}, {4, 4}, true, false},
        {"obstacles in the next row", {{1, 5}, {8, 5}}, {}, {4, 4}, true, true},
        {"a column: an obstacle above, a roadblock below", {{4, 1}}, {{4, 10}}, {4, 4}, false, false},
        {"a column: an obstacle above only", {{4, 1}}, {}, {4, 4}, false, true},
        {"a corner's two roadblocks close its row",
         {{5, 0}, {0, 5}},
         {{-1, 0}, {0, -1}},
         {0, 0},
         true,
         false},
        {"a corner's two roadblocks close its column",
         {{5, 0}, {0, 5}},
         {{-1, 0}, {0, -1}},
         {0, 0},
         false,
         false},
        {"a corner's far ends open", {}, {{-1, 0}, {0, -1}}, {0, 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Obstacles and records would otherwise pile up from one case to the next and close lanes
        // that should be open.
        clearField();
        for (auto [x, y] : c.obstacles)
            blockCell(x, y);
        for (auto [x, y] : c.roadblocks)
            park->borderObstacles.push_back({x, y, false});
        EXPECT_EQ(park->CheckForFreeExit(c.cell.first, c.cell.second, c.horizontal), c.free);
    }
    // Cars do not close a lane: two parked in row 4, one each side.
    clearField();
    // The roadblock closes the left end, so the answer rests on the right one, where a car stands
    // on (7, 4) and (8, 4). If cars counted as obstacles, the check would return false.
    park->borderObstacles = {{-1, 4, false}};
    placeCar(between({0, 4}, {1, 4}), 90.0f);
    placeCar(between({7, 4}, {8, 4}), 90.0f);
    EXPECT_TRUE(park->CheckForFreeExit(4, 4, true));
}

TEST_F(ParkingManagerTest, OnlyTheFirstNeighbourTheGridHoldsIsTriedAsTheCarsSecondCell) {
    startPark();
    struct Case {
        const char* what;
        Place drawn;
        std::vector<Place> obstacles;
        // The car's cells when drawn horizontal and vertical; empty when that draw fails.
        std::set<Place> horizontal, vertical;
    };
    // The upper cell of (4, 3) is (4, 2), as y falls towards the top. With (3, 3) taken, a
    // horizontal draw fails even though (5, 3) is free, because the right cell is a fallback for a
    // left cell the grid does not hold, not for one that is taken.
    const Case cases[] = {
        {"in column 0 the right cell", {0, 3}, {}, {{0, 3}, {1, 3}}, {{0, 3}, {0, 2}}},
        {"elsewhere the left cell and the upper one", {4, 3}, {}, {{4, 3}, {3, 3}}, {{4, 3}, {4, 2}}},
        {"a taken left cell fails, the right one is not tried", {4, 3}, {{3, 3}}, {}, {{4, 3}, {4, 2}}},
        {"in row 0 the lower cell", {4, 0}, {}, {{4, 0}, {3, 0}}, {{4, 0}, {4, 1}}},
        {"a taken upper cell fails", {4, 3}, {{4, 2}}, {{4, 3}, {3, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearField();
        for (auto [x, y] : c.obstacles)
            blockCell(x, y);
        bool sawHorizontal = false, sawVertical = false;
        for (int seed = 1; seed <= 12; ++seed) {
            engine::Random::seed(static_cast<std::uint64_t>(seed));
            // Set anew for each seed, so the drawn cell is the same every time and the seed
            // decides nothing but the orientation.
            onlyCandidates({c.drawn});
            const auto full = notices->countOf<popup_request::ParkingFull>();
            engine::GameObject& made = makeCar();
            // The reference goes null once the car is destroyed, which is how the test tells a
            // failed placement from a parked car without touching a dead object.
            const engine::Ref<engine::GameObject> kept(&made);
            ASSERT_TRUE(ParkingManager::AddCar(made));
            world->tick();
            if (kept) {
                ParkingCarController& car = controllerOf(made);
                const bool horizontal = horizontalCar(car);
                (horizontal ? sawHorizontal : sawVertical) = true;
                EXPECT_EQ(cellsOf(car), horizontal ? c.horizontal : c.vertical);
                world->destroy(made);
                world->tick();
            } else {
                // The failing draw: its orientation is the one whose partner is taken.
                EXPECT_EQ(notices->countOf<popup_request::ParkingFull>(), full + 1);
                (c.horizontal.empty() ? sawHorizontal : sawVertical) = true;
                // A failure is allowed only in a case that has an empty expected set; in the other
                // cases both orientations must find their partner.
                EXPECT_TRUE(c.horizontal.empty() || c.vertical.empty());
            }
        }
        EXPECT_TRUE(sawHorizontal && sawVertical) << "both orientations drawn";
    }
}

TEST_F(ParkingManagerTest, CarsFillTheCarParkWithoutSharingACellEachWithAFreeLaneEndThenItIsFull) {
    for (std::uint64_t seed : {3u, 8u, 21u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The first seed starts the global objects and the first park; later seeds add a park to
        // the same world, which needs its own tick because addPark does not run one.
        if (!park) {
            engine::Random::seed(seed);
            startPark();
        } else {
            engine::Random::seed(seed);
            addPark({400.0f * static_cast<float>(seed), 0.0f, 400.0f}, "park " + std::to_string(seed));
            world->tick();
        }
        setVar("money", 5000);
        player->UpdateVariables();
        std::vector<ParkingCarController*> cars;
        // A car takes two of the 100 cells, so at most 50 fit and 60 tries must run out of room.
        // Setting the attendant's count to 3 before each car makes the next one the first of a new
        // round of three, the one that stays.
        for (int i = 0; i < 60; ++i) {
            // The attendant keeps every car here.
            park->parkmanCarNumber = 3;
            engine::GameObject& made = makeCar();
            const engine::Ref<engine::GameObject> kept(&made);
            ParkingManager::AddCar(made);
            world->tick();
            if (!kept) break;
            cars.push_back(&controllerOf(made));
        }
        ASSERT_GT(cars.size(), 20u);
        // Staying below 46 also shows that the loop ended at its break, with a car turned away,
        // and not by using up its 60 tries.
        ASSERT_LT(cars.size(), 46u) << "the car park filled up";
        EXPECT_EQ(notices->countOf<popup_request::ParkingFull>(), 1);
        notices->popups.clear();
        EXPECT_EQ(player->money, 5000) << "the car that found no room is lost, unpaid";

        std::set<Place> taken;
        for (ParkingCarController* car : cars) {
            EXPECT_FALSE(car->isMoving);
            EXPECT_TRUE(car->gameObject().compareTag("Parking Car"));
            EXPECT_EQ(car->gameObject().parent(), &park->gameObject());
            const std::set<Place> cells = cellsOf(*car);
            ASSERT_EQ(cells.size(), 2u);
            // The set is ordered by x and then y, so a is the left or the upper of the two cells.
            const Place a = *cells.begin(), b = *cells.rbegin();
            const bool horizontal = horizontalCar(*car);
            const bool neighbours = horizontal ? a.second == b.second && std::abs(a.first - b.first) == 1
                                               : a.first == b.first && std::abs(a.second - b.second) == 1;
            EXPECT_TRUE(neighbours);
            const glm::vec3 middle =
                (park->Cell(a.first, a.second)->position + park->Cell(b.first, b.second)->position) * 0.5f;
            EXPECT_LT(glm::distance(car->transform().position(), middle + glm::vec3(0, 0.2f, 0)), 1e-3f);
            for (Place c : cells) {
                // The insert reports false when an earlier car already holds the cell, which is
                // how sharing is found.
                EXPECT_TRUE(taken.insert(c).second) << "cell " << c.first << "," << c.second << " shared";
                EXPECT_FALSE(park->Cell(c.first, c.second)->occupiedByObstalce);
            }
            // Judged by the fixture's own lane check, so an error in the car park's walk cannot
            // confirm itself.
            EXPECT_TRUE(laneOpen(cells, horizontal));
        }
    }
}

TEST_F(ParkingManagerTest, TheAttendantKeepsOneCarInThreeAndDrivesTheOthersTowardsAnExitZoneOrAway) {
    struct Case {
        const char* what;
        bool zones, walls;
        // For the cars that drive off: the direction, 0 when they stay.
        int direction;
    };
    // Without templates there are no obstacles or roadblocks in the cars' way, so what stands
    // beyond the lane ends decides the direction. startPark stores this plan, and the parks added
    // later are built from it too.
    ParkPlan bare;
    bare.obstacles = false;
    bare.roadblocks = false;
    startPark(bare);
    int index = 0;
    for (const Case& c : {Case{"exit zones ahead", true, false, 1}, Case{"walls ahead", false, true, -1},
                          Case{"nothing ahead", false, false, 0}}) {
        SCOPED_TRACE(c.what);
        // Changed before addPark, since the plan is read while the new park is being built.
        plan.laneZones = c.zones;
        plan.walls = c.walls;
        addPark({0.0f, 0.0f, 400.0f * static_cast<float>(++index)}, c.what);
        world->tick();
        clearField();
        audio->clearEvents();
        std::vector<int> counts;
        for (int i = 1; i <= 7; ++i) {
            engine::GameObject& made = makeCar();
            ASSERT_TRUE(ParkingManager::AddCar(made));
            ParkingCarController& car = controllerOf(made);
            counts.push_back(park->parkmanCarNumber);
            // Cars 1, 4 and 7 stay; 2, 3, 5 and 6 drive off if there is a direction to take. The
            // state is read before any tick, so the choice must be made within AddCar.
            const bool stays = i % 3 == 1;
            EXPECT_EQ(car.isMoving, !stays && c.direction != 0) << "car " << i;
            if (car.isMoving) {
                EXPECT_EQ(car.moveDirection, c.direction) << "car " << i;
            }
            // Each car leaves before the next comes, so no car stands in another's lane.
            world->destroy(made);
            world->tick();
        }
        EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
        // Four of the seven cars drive off, with one sound each; when nothing lies ahead no car
        // starts and none is heard.
        EXPECT_EQ(sounds("car_sound"), c.direction != 0 ? 4 : 0);
    }
}

TEST_F(ParkingManagerTest, AFullCarParkShowsTheAlertAndDestroysTheCar) {
    startPark();
    setVar("money", 700);
    player->UpdateVariables();
    clearField();
    struct Case {
        const char* what;
        std::vector<Place> candidates;
        std::vector<Place> obstacles;
    };
    // Each case fails at a later step. The second blocks the left and upper partners of (4, 3), so
    // neither orientation fits. The third leaves both partners free but closes row 3 at cells 0
    // and 9 and column 4 at cells 0 and 9.
    for (const Case& c : {Case{"no free cell", {}, {}}, Case{"no free partner", {{4, 3}}, {{3, 3}, {4, 2}}},
                          Case{"no free lane end", {{4, 3}}, {{0, 3}, {9, 3}, {4, 0}, {4, 9}}}}) {
        SCOPED_TRACE(c.what);
        clearField();
        for (auto [x, y] : c.obstacles)
            blockCell(x, y);
        // Must come after clearField and blockCell, which both rewrite the same list.
        onlyCandidates(c.candidates);
        notices->popups.clear();
        const engine::Ref<engine::GameObject> made(&makeCar(250));
        // True although the car finds no place: the car park has taken the car over and destroys
        // it itself. The money staying at 700 shows that the price of 250 is not paid out.
        ASSERT_TRUE(ParkingManager::AddCar(*made));
        world->tick();
        EXPECT_FALSE(made);
        EXPECT_EQ(notices->countOf<popup_request::ParkingFull>(), 1);
        EXPECT_EQ(player->money, 700);
    }
}

TEST_F(ParkingManagerTest, TheExitHandsItsCarsToTheShownCarParkLengthwiseAndAtTheSizeOfABay) {
    startPark();
    clearField();
    // Puts the attendant at the start of a new round, so this car stays parked and its pose can be
    // checked.
    park->parkmanCarNumber = 3;
    engine::GameObject& made = makeCar();
    // A yaw the parked car must not keep, so the check below shows that the car park sets the
    // rotation itself. 360 is accepted there beside 0 because rounding may put the angle just
    // under a full turn.
    made.transform().setEulerAngles({0.0f, 270.0f, 0.0f});
    engine::GameObject& part = world->createObject("body", &made);
    part.transform().localPosition = {1.0f, 0.0f, 2.0f};
    // Copied before the handover, as the component's own size is scaled by it.
    const glm::vec3 boxSize = made.getComponent<engine::BoxCollider>()->size;
    CarHandover handover{&made};
    GameEvents::finishedCarAtExit.invoke(handover);
    EXPECT_TRUE(handover.taken);
    ASSERT_EQ(made.parent(), &park->gameObject());
    const float yaw = made.transform().eulerAngles().y;
    EXPECT_TRUE(std::abs(yaw) < 1e-3f || std::abs(yaw - 90.0f) < 1e-3f || std::abs(yaw - 360.0f) < 1e-3f)
        << yaw;
    EXPECT_LT(glm::distance(part.transform().localPosition,
                            glm::vec3(1.0f, 0.0f, 2.0f) * ParkingManager::kCarScale),
              1e-5f);
    EXPECT_LT(
        glm::distance(made.getComponent<engine::BoxCollider>()->size, boxSize * ParkingManager::kCarScale),
        1e-5f);

    // A hidden car park takes nothing: the exit sells the car.
    park->gameObject().setActive(false);
    engine::GameObject& other = makeCar();
    CarHandover refused{&other};
    GameEvents::finishedCarAtExit.invoke(refused);
    EXPECT_FALSE(refused.taken);
    // False means the car was not taken and the caller still owns it, unlike the full car park,
    // which returns true and destroys the car.
    EXPECT_FALSE(ParkingManager::AddCar(other));
    EXPECT_FALSE(other.pendingDestroy()) << "the car is the caller's again";
}

TEST_F(ParkingManagerTest, TheStateDumpShowsTheGridTheParkedCarsAndTheDrivingOnes) {
    ParkPlan p;
    p.laneZones = true;
    startPark(p);
    clearField();
    park->borderObstacles = {{-1, 2, false}};
    blockCell(5, 5);
    // The two cars have different prices and cells, so an entry filed in the wrong list would
    // show. They are placed directly, without AddCar, so the attendant has no say in which one
    // drives.
    ParkingCarController& parked = placeCar(between({2, 2}, {3, 2}), 90.0f, 40);
    ParkingCarController& driving = placeCar(between({7, 8}, {7, 9}), 0.0f, 60);
    driving.MoveCarByManager(true);
    // One tick lets the driving car pick up speed, which the dump must report as above zero.
    world->tick();
    const auto state = engine::collectState()["parking"]["parking3"];
    EXPECT_EQ(state["dimension"], 10);
    EXPECT_EQ(state["cells"].size(), 100u);
    EXPECT_EQ(state["obstacles"], nlohmann::ordered_json::parse("[[5,5]]"));
    EXPECT_EQ(state["roadblocks"], nlohmann::ordered_json::parse("[[-1,2]]"));
    // A moving car is listed under driving and not under cars, so each list holds exactly one.
    ASSERT_EQ(state["cars"].size(), 1u);
    EXPECT_EQ(state["cars"][0]["name"], parked.gameObject().name());
    EXPECT_EQ(state["cars"][0]["price"], 40);
    EXPECT_EQ(state["cars"][0]["cells"], nlohmann::ordered_json::parse("[[2,2],[3,2]]"));
    ASSERT_EQ(state["driving"].size(), 1u);
    EXPECT_EQ(state["driving"][0]["price"], 60);
    EXPECT_GT(state["driving"][0]["speed"].get<float>(), 0.0f);
}

} // namespace
