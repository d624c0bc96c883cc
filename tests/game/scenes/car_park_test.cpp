// The car park of the first factory as the real start-up builds it: the largest of its three shown and
// set up, the exit's finished cars parked in it, a new one at every start, and from every lane end a
// car that drives out along the exit road, opens the barrier, pays once and is gone.
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/core/state_report.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/ui/events.hpp"
#include "game/core/settings.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/spawner.hpp"
#include "game/gui/challenge_windows.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/parking/exit_road.hpp"
#include "game/parking/parking_car_controller.hpp"
#include "game/parking/parking_manager.hpp"

#include <glm/geometric.hpp>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace cftest;

// Both the save folder and the running world belong to the fixture, so a test can reset the world
// and start again on the same saved data. References into the old world must be fetched anew after
// such a reset.
class CarParkTest : public GameStartFixture {
protected:
    CarParkTest() : GameStartFixture(tempDataDir("carfactory-car-park")) {}

    // The level runs from 1 to 3 and is turned into an index by subtracting one, so any other
    // value reads past the array. The park is looked up through the floor on each call, which
    // makes the helper usable after a restart or a change of scene.
    ParkingManager& park(int level = 3) {
        const engine::Ref<engine::GameObject>* parks[] = {&floor().parking1, &floor().parking2,
                                                          &floor().parking3};
        return *parks[level - 1]->get()->getComponent<ParkingManager>();
    }
    // A finished car of the body line as the exit hands it over.
    BeltItem& finishedCar(int price) {
        BeltItem& car = *world->instantiate("Sedan").getComponent<BeltItem>();
        // Stage 11 is also what the play test counts as a finished car.
        car.stage = 11;
        car.price = price;
        // It arrives from the exit, not on a belt.
        car.skipAddingToBelt = true;
        return car;
    }
    // Cars are told apart by an enabled controller, so a car whose controller is still off is not
    // counted. The pointers are plain ones and hold only while the world and the cars live.
    std::vector<engine::GameObject*> parkedCars(ParkingManager& p) {
        std::vector<engine::GameObject*> out;
        for (ParkingCarController* c : p.gameObject().getComponentsInChildren<ParkingCarController>())
            if (c->enabled()) out.push_back(&c->gameObject());
        return out;
    }
};

// One start checks the layout and the hand-over, then a second start on the same save shows that
// neither cars nor obstacles carry over.
TEST_F(CarParkTest, TheFloorShowsItsLargestCarParkSetUpAndParksTheExitsCarsInItAnewAtEveryStart) {
    ASSERT_TRUE(startGame());
    EXPECT_FALSE(floor().parking1->activeSelf());
    EXPECT_FALSE(floor().parking2->activeSelf());
    ASSERT_TRUE(floor().parking3->activeInHierarchy());
    EXPECT_TRUE(park(1).activeField.empty()) << "a hidden car park sets itself up when first shown";
    ParkingManager& shown = park();
    EXPECT_EQ(shown.parkingDimension, 10);
    EXPECT_EQ(shown.gameField.size(), 100u);
    EXPECT_GE(shown.activeFieldObstacles.size(), 1u);
    EXPECT_LE(shown.activeFieldObstacles.size(), 10u);
    EXPECT_GE(shown.borderObstacles.size(), 10u);
    EXPECT_LE(shown.borderObstacles.size(), 14u);
    // No zone met another as the scene started: the barrier is down and every zone is there.
    auto* barrier = shown.gameObject().getComponentInChildren<BarrierController>();
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->angle(), 0.0f);
    EXPECT_EQ(shown.gameObject().getComponentsInChildren<DestroyOnCollide>().size(), 1u);

    // The exit hands its finished cars over; none is sold there.
    G::O->Settings->salePercent = -1;
    // The loop has no break, so with several exits the last one found would be used.
    BeltHandler* exit = nullptr;
    for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
        if (b->isExit) exit = b;
    ASSERT_NE(exit, nullptr);
    const auto before = money();
    for (int i = 0; i < 3; ++i) {
        // Set before each hand-over, not once ahead of the loop, so the outcome does not depend on
        // what the previous car did to the counter.
        shown.parkmanCarNumber = 3; // each stays
        BeltItem& car = finishedCar(300);
        run(0.1);
        exit->AddItemToBelt(&car);
        run(0.1);
        ASSERT_EQ(car.gameObject().parent(), &shown.gameObject());
        EXPECT_TRUE(car.gameObject().compareTag("Parking Car"));
        EXPECT_EQ(shown.CellsNear(car.transform().position()).size(), 2u);
        EXPECT_NE(world->find("Demolition-Source"), nullptr) << "the puff where it lands";
    }
    // Selling even one of the three cars at 300 would show here, as would any other income or cost
    // during the loop.
    EXPECT_EQ(money(), before);
    const auto state = engine::collectState()["parking"]["parking3"];
    EXPECT_EQ(state["cars"].size(), 3u);
    EXPECT_EQ(state["cells"].size(), 100u);

    // Nothing of the car park is kept: the next start has no cars and a layout of its own.
    const auto obstaclesBefore = state["obstacles"];
    // From here on shown, barrier and exit point into a destroyed world, which is why the checks
    // below call park() again.
    world.reset();
    ASSERT_TRUE(startGame());
    EXPECT_TRUE(parkedCars(park()).empty());
    const auto again = engine::collectState()["parking"]["parking3"];
    EXPECT_EQ(again["cars"].size(), 0u);
    EXPECT_NE(again["obstacles"], obstaclesBefore);
}

TEST_F(CarParkTest, AChallengeMapHasItsCarParkBesideItsFloorAndParksItsExitsCars) {
    // Challenge map 1, entered from its card in the challenges list, which 2023 opens.
    ASSERT_TRUE(startGame());
    world.reset();
    {
        // The file is opened without the create flag, so the first start has to have written it.
        // The edit is made while no world runs, and the inner scope closes the connection before
        // the next start reads the year.
        SQLite::Database db((dir / "metrics.bytes").string(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE Variables SET number = 2023 WHERE name = 'current_year'");
    }
    ASSERT_TRUE(startGame());
    // Sends press, release and click straight to the button's handlers, in the order a real tap
    // gives them, without going through screen positions. The short run afterwards gives the
    // window time to react.
    auto tap = [&](engine::GameObject& button) {
        engine::PointerEventData e;
        engine::uiExecute<engine::IPointerDownHandler>(
            &button, [&](engine::IPointerDownHandler& h) { h.onPointerDown(e); });
        engine::uiExecute<engine::IPointerUpHandler>(&button,
                                                     [&](engine::IPointerUpHandler& h) { h.onPointerUp(e); });
        engine::uiExecute<engine::IPointerClickHandler>(
            &button, [&](engine::IPointerClickHandler& h) { h.onPointerClick(e); });
        run(0.3);
    };
    tap(*G::O->mainGUI->challengesButton);
    engine::GameObject* centre = G::O->popupGUI->layoutCenter.get();
    ASSERT_TRUE(centre && centre->childCount() > 0);
    // The newest popup is the last child of the centre, so the list just opened is found there
    // even if others lie beneath it.
    auto* list = centre->child(centre->childCount() - 1)->getComponent<ChallengesPopup>();
    ASSERT_NE(list, nullptr);
    tap(*list->content->child(0)->getComponent<ChallengesBlock>()->switchButton);
    bool reached = false;
    // Waits at most 1200 ticks, 20 seconds at 60 ticks a second. The map being active is not
    // enough: the loading scene must be gone too.
    for (int tick = 0; tick < 1200 && !reached; ++tick) {
        world->tick();
        const engine::Scene* active = world->scenes().activeScene();
        reached = active && active->name() == "FChallenge1" && !world->scenes().getScene("LoadingScene");
    }
    ASSERT_TRUE(reached);
    run(1.0);

    ParkingManager& shown = park();
    ASSERT_TRUE(shown.gameObject().activeInHierarchy());
    EXPECT_EQ(shown.gameField.size(), 100u);
    // The whole car park, its road out included, lies clear of the map's floor, left of its exit.
    float floorLeft = 1e9f;
    // A tile's position is its centre, so half a cell is taken off to get its left edge; the
    // smallest of these is the floor's edge.
    for (CellSnapper* tile : world->findObjectsOfType<CellSnapper>(true))
        floorLeft = std::min(floorLeft, tile->transform().position().x - CellSnapper::kCellSize / 2.0f);
    for (const engine::BoxCollider* box : shown.gameObject().getComponentsInChildren<engine::BoxCollider>()) {
        const engine::Transform& t = box->transform();
        // The box's right edge in world space: its centre plus what its half width and half depth
        // each contribute along x. For a box 4 wide and 2 deep turned by 90 degrees, the width
        // adds 0 and the depth adds 1. The height is left out, so this holds for boxes turned
        // about the vertical axis only.
        const float right = t.transformPoint(box->centre).x +
                            std::abs(t.transformDirection({box->size.x / 2.0f, 0.0f, 0.0f}).x) +
                            std::abs(t.transformDirection({0.0f, 0.0f, box->size.z / 2.0f}).x);
        EXPECT_LT(right, floorLeft) << box->gameObject().name();
    }

    G::O->Settings->salePercent = -1;
    BeltHandler* exit = nullptr;
    for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
        if (b->isExit) exit = b;
    ASSERT_NE(exit, nullptr);
    shown.parkmanCarNumber = 3;
    BeltItem& car = finishedCar(300);
    run(0.1);
    exit->AddItemToBelt(&car);
    run(0.1);
    EXPECT_EQ(car.gameObject().parent(), &shown.gameObject());
    EXPECT_EQ(shown.CellsNear(car.transform().position()).size(), 2u);
}

TEST_F(CarParkTest, FromEveryLaneEndACarDrivesOutAlongTheExitRoadPaysOnceAtTheBarrierAndIsGone) {
    ASSERT_TRUE(startGame());
    ParkingManager& p = park();
    // The entrances charge nothing while the cars drive out, so the money counts only their pay.
    for (Spawner* s : world->findObjectsOfType<Spawner>())
        s->setEnabled(false);
    // Open lanes everywhere.
    for (engine::GameObject* child : p.gameObject().children())
        if (child->compareTag("Parking Obstacle")) world->destroy(*child);
    // The obstacles were destroyed just above, so the manager's own list of them is emptied as
    // well; the run that follows lets the destruction take effect before cars are placed.
    p.borderObstacles.clear();
    run(0.1);
    auto* barrier = p.gameObject().getComponentInChildren<BarrierController>();
    ASSERT_NE(barrier, nullptr);
    // The two neighbouring cells a car covers and the heading that points it out of the park.
    struct Car {
        int x0, y0, x1, y1;
        float yaw;
    };
    // Rows and columns are driven separately because their cars would overlap in the corners: the
    // first row's left car and the first column's top car both cover cell 0,0. Within one batch no
    // cell is used twice, which gives 20 cars each.
    std::vector<Car> rows, columns;
    for (int i = 0; i < 10; ++i) {
        rows.push_back({0, i, 1, i, 270.0f});    // out to the left
        rows.push_back({8, i, 9, i, 90.0f});     // out to the right
        columns.push_back({i, 0, i, 1, 0.0f});   // out at the top
        columns.push_back({i, 8, i, 9, 180.0f}); // out at the bottom
    }
    const int price = 120;
    const auto sale = player().updateProfit(price);
    engine::LogCapture log;
    // Kept across both batches so that a label left over from the rows is not counted again for
    // the columns. A reference goes null once its coin is destroyed, so a new coin at the same
    // address still counts as new.
    std::vector<engine::Ref<FlyingCoin>> seen;
    for (const auto* batch : {&rows, &columns}) {
        const auto before = money();
        std::vector<engine::Ref<engine::GameObject>> cars;
        for (const Car& c : *batch) {
            BeltItem& item = finishedCar(price);
            engine::GameObject& car = item.gameObject();
            ParkingManager::FitCarFromExit(car);
            // The midpoint of the two cells: a car on columns 8 and 9 stands on the border between
            // them.
            const glm::vec3 at = (p.Cell(c.x0, c.y0)->position + p.Cell(c.x1, c.y1)->position) * 0.5f;
            car.transform().setPosition(at + glm::vec3(0.0f, ParkingManager::kCarLift, 0.0f));
            car.transform().setEulerAngles({0.0f, c.yaw, 0.0f});
            car.setParent(&p.gameObject(), true);
            // These cars never pass through the exit's hand-over, so the test switches their
            // controller on itself.
            car.getComponent<ParkingCarController>()->setEnabled(true);
            cars.emplace_back(&car);
        }
        run(0.1);
        // The whole batch sets off within the same tick, so the cars also have to share the exit
        // road and the barrier.
        for (auto& car : cars) {
            car->getComponent<BeltItem>()->RemoveFromLists();
            car->getComponent<ParkingCarController>()->MoveCarByManager(true);
        }
        // The largest angle is kept because the barrier may have come down again by the time the
        // last car is gone.
        float widest = 0.0f;
        int paidLabels = 0;
        // At most 720 ticks, 12 seconds at 60 a second; the loop ends early once every car's
        // reference is null.
        for (int tick = 0; tick < 12 * 60; ++tick) {
            world->tick();
            widest = std::max(widest, barrier->angle());
            for (FlyingCoin* coin : world->findObjectsOfType<FlyingCoin>())
                if (coin->gameObject().parent() && coin->gameObject().parent()->name() == "Pay Zone" &&
                    std::none_of(seen.begin(), seen.end(),
                                 [coin](const auto& r) { return r.get() == coin; })) {
                    seen.emplace_back(coin);
                    ++paidLabels;
                    EXPECT_EQ(coin->value, sale);
                }
            if (std::none_of(cars.begin(), cars.end(), [](const auto& c) { return static_cast<bool>(c); }))
                break;
        }
        for (std::size_t i = 0; i < cars.size(); ++i)
            EXPECT_FALSE(cars[i]) << "car " << i << " of " << (batch == &rows ? "the rows" : "the columns")
                                  << " is still there";
        // Labels and money are checked separately: 20 labels show that payment happened once per
        // car, and the balance shows that 20 times the sale really arrived.
        EXPECT_EQ(paidLabels, static_cast<int>(batch->size()));
        EXPECT_EQ(money(), before + static_cast<std::int64_t>(batch->size()) * sale);
        EXPECT_FLOAT_EQ(widest, 90.0f);
    }
    // The log has been captured since before the first batch, so these checks cover both; a car
    // removed by a fallback would also be gone, and only the warnings tell the difference.
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, "taken off the exit road"));
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, "without meeting anything"));
    EXPECT_EQ(audio->countEvents("playOneShot car_bang"), 0) << "no lane end is blocked";
}

} // namespace
