// The car park played as a player plays it, headless through the real start-up: the car line built
// through the build menu's calls makes cars, most of which the exit hands to the car park; the player
// drags the view over to it, swipes a car across its lane (nothing), into its blocked lane (a crash)
// and along its open one, and it drives out past the barrier, which pays it; at last a car park with
// no room left shows its alert.
#include "tests/game/scenes/car_line.hpp"
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/random.hpp"
#include "game/core/settings.hpp"
#include "game/factory/belt_item.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_controller.hpp"
#include "game/parking/exit_road.hpp"
#include "game/parking/parking_car_controller.hpp"
#include "game/parking/parking_manager.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace cftest;

constexpr std::int64_t kGrantedMoney = 10'000'000;

class CarParkPlayTest : public GameStartFixture {
protected:
    CarParkPlayTest() : GameStartFixture(tempDataDir("carfactory-car-park-play")) {}

    ParkingManager& park() { return *floor().parking3->getComponent<ParkingManager>(); }
    void closePopups() {
        for (int round = 0; round < 5 && FactoryManager::areClicksLocked; ++round) {
            for (PopupController* p : world->findObjectsOfType<PopupController>())
                p->Hide();
            run(1.5);
        }
        ASSERT_FALSE(FactoryManager::areClicksLocked);
    }
    engine::TouchCameraController& camera() { return *floor().touchCamera.get(); }
    glm::vec2 screenOf(glm::vec3 at) { return camera().worldToScreen(at); }

    std::vector<ParkingCarController*> parked() {
        std::vector<ParkingCarController*> out;
        for (ParkingCarController* c : park().gameObject().getComponentsInChildren<ParkingCarController>())
            if (c->enabled() && !c->isMoving && c->gameObject().compareTag("Parking Car")) out.push_back(c);
        return out;
    }
    // What a car's lane holds ahead (direction +1) or behind: the first thing the car's own ray meets.
    std::string aheadOf(const ParkingCarController& car, int direction) {
        engine::RaycastHit hit;
        const glm::vec3 from =
            car.transform().position() + glm::vec3(0.0f, ParkingCarController::kRayLift, 0.0f);
        if (!engine::Physics::raycast(*world, from, car.transform().forward() * static_cast<float>(direction),
                                      ParkingCarController::kRayLength, engine::kAllLayers, hit))
            return "";
        return hit.object->tag();
    }

    // A press, a few moves and the release, one a tick: a drag in the window.
    void drag(glm::vec2 from, glm::vec2 to, int steps = 4) {
        auto& input = engine::Input::instance();
        input.pointerDown(from.x, from.y);
        world->tick();
        for (int i = 1; i <= steps; ++i) {
            const glm::vec2 at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            input.pointerMove(at.x, at.y);
            world->tick();
        }
        input.pointerUp(to.x, to.y);
        world->tick();
        clock += (steps + 2) / 60.0;
    }
    // A 60 pixel swipe from the car along a direction given in the car's own terms.
    void swipe(const ParkingCarController& car, glm::vec3 localDirection) {
        const glm::vec3 at = car.transform().position();
        const glm::vec2 from = screenOf(at);
        const glm::vec2 toward = screenOf(at + car.transform().transformDirection(localDirection)) - from;
        drag(from, from + glm::normalize(toward) * 60.0f);
    }

    struct Drive {
        bool gone = false;
        float barrier = 0.0f;
        std::optional<int> paid;     // the label at the pay zone
        std::int64_t moneyDelta = 0; // on the tick it was paid
    };
    // Runs until the car is gone, watching the barrier and the pay zone.
    Drive watchExit(ParkingCarController& car, double limit = 8.0) {
        Drive d;
        engine::Ref<engine::GameObject> ref(&car.gameObject());
        auto* barrier = park().gameObject().getComponentInChildren<BarrierController>();
        std::set<FlyingCoin*> before;
        for (FlyingCoin* c : world->findObjectsOfType<FlyingCoin>())
            before.insert(c);
        for (int i = 0; i < static_cast<int>(limit * 60.0) && !(d.paid && !ref); ++i) {
            const auto moneyBefore = money();
            world->tick();
            d.barrier = std::max(d.barrier, barrier->angle());
            for (FlyingCoin* c : world->findObjectsOfType<FlyingCoin>())
                if (!d.paid && !before.count(c) && c->gameObject().parent() &&
                    c->gameObject().parent()->name() == "Pay Zone") {
                    d.paid = c->value;
                    d.moneyDelta = money() - moneyBefore;
                }
        }
        d.gone = !ref;
        clock += limit;
        return d;
    }
};

TEST_F(CarParkPlayTest, TheLinesCarsArePlayedOutOfTheCarParkByASwipeAndAFullCarParkShowsItsAlert) {
    engine::Random::seed(7);
    ASSERT_TRUE(startGame());
    world.reset();
    grantMoney(kGrantedMoney);
    openZones();
    ASSERT_TRUE(startGame());
    clearDefaultLine();
    for (const Piece& p : carLine())
        ASSERT_NE(build(p), nullptr);

    // The line's finished cars reach the exit: most go to the car park, each onto two cells with the
    // puff of its landing; the attendant drives two of every three off at once.
    std::map<std::string, bool> reachedPark;
    std::set<std::string> finished;
    int landed = 0;
    for (int second = 0; second < 600 && finished.size() < 4; ++second) {
        for (int tick = 0; tick < 60; ++tick) {
            world->tick();
            for (auto& r : FactoryManager::beltItems)
                if (BeltItem* it = r.get(); it && it->stage == 11) finished.insert(it->gameObject().name());
            for (ParkingCarController* c :
                 park().gameObject().getComponentsInChildren<ParkingCarController>()) {
                const std::string name = c->gameObject().name();
                if (reachedPark.count(name) || !c->enabled()) continue;
                reachedPark[name] = true;
                const auto cells = park().CellsNear(c->transform().position());
                if (cells.size() == 2u && world->find("Demolition-Source")) ++landed;
            }
        }
        clock += 1.0;
    }
    ASSERT_GE(finished.size(), 4u) << "the line made its cars";
    EXPECT_GE(reachedPark.size() * 2, finished.size()) << "most finished cars go to the car park";
    EXPECT_EQ(landed, static_cast<int>(reachedPark.size())) << "each on two cells with the landing puff";

    // Enough parked cars to play with: the exit hands over more of the line's cars, and the
    // attendant lets them be.
    G::O->Settings->salePercent = -1;
    BeltHandler* exit = nullptr;
    for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
        if (b->isExit) exit = b;
    ASSERT_NE(exit, nullptr);
    // Returns the car and what the hand-over itself did to the money.
    auto handOver = [&](int price) {
        park().parkmanCarNumber = 3;
        BeltItem& car = *world->instantiate("hatchback").getComponent<BeltItem>();
        car.stage = 11;
        car.price = price;
        car.skipAddingToBelt = true;
        const engine::Ref<engine::GameObject> handed(&car.gameObject());
        world->tick();
        const auto moneyBefore = money();
        exit->AddItemToBelt(&car);
        const auto change = money() - moneyBefore;
        world->tick();
        return std::pair{handed, change};
    };
    // A car with one lane end open and the other blocked.
    auto pick = [&]() -> ParkingCarController* {
        for (ParkingCarController* c : parked()) {
            const std::string ahead = aheadOf(*c, 1), behind = aheadOf(*c, -1);
            if ((ahead == "Parking Exit Zone") != (behind == "Parking Exit Zone") && !ahead.empty() &&
                !behind.empty())
                return c;
        }
        return nullptr;
    };
    for (int i = 0; i < 30 && !pick(); ++i)
        handOver(400);
    ParkingCarController* car = pick();
    ASSERT_NE(car, nullptr);
    const int openWay = aheadOf(*car, 1) == "Parking Exit Zone" ? 1 : -1;
    // From here the line sells its cars at the exit, so none is parked in the player's lane.
    G::O->Settings->salePercent = 100;

    // The player closes what the line's first cars brought up (the company founding, the newspapers),
    // drags the view to the car park and zooms in on it.
    closePopups();
    const glm::vec3 parkAt = park().transform().position();
    const glm::vec2 screen = camera().screenSize();
    const glm::vec2 middle = screen * 0.5f;
    for (int i = 0; i < 4 && std::abs(screenOf(parkAt).x - middle.x) > 50.0f; ++i) {
        const glm::vec2 press{100.0f, 700.0f};
        const glm::vec2 by = glm::clamp(middle - screenOf(parkAt), glm::vec2(-380.0f), glm::vec2(380.0f));
        drag(press, press + by, 12);
    }
    run(0.3);
    EXPECT_LT(std::abs(screenOf(parkAt).x - middle.x), 100.0f) << "the drag brought the car park into view";
    engine::Input::instance().pointerMove(middle.x, middle.y);
    engine::Input::instance().wheel(4);
    run(0.3);
    ASSERT_GT(camera().pixelsPerUnit(), 5.0f);
    const glm::vec2 carOnScreen = screenOf(car->transform().position());
    ASSERT_TRUE(carOnScreen.x > 0 && carOnScreen.y > 150 && carOnScreen.x < camera().screenSize().x &&
                carOnScreen.y < camera().screenSize().y - 150)
        << "the car is in view";

    BeltItem& item = *car->gameObject().getComponent<BeltItem>();
    const int price = item.price;
    ASSERT_GT(price, 10);
    engine::LogCapture log;
    const int starts = audio->countEvents("playOneShot car_sound");
    const int bangs = audio->countEvents("playOneShot car_bang");
    // Across the car: nothing.
    swipe(*car, {1.0f, 0.0f, 0.0f});
    run(0.5);
    EXPECT_FALSE(car->isMoving);
    EXPECT_EQ(audio->countEvents("playOneShot car_sound"), starts);
    EXPECT_TRUE(log.contains("MOVE DIRECTION"));

    // Into its blocked lane: the crash, the red 10, the slide back; the car is parked again.
    swipe(*car, {0.0f, 0.0f, static_cast<float>(-openWay)});
    EXPECT_TRUE(car->isMoving);
    for (int i = 0; i < 240 && car->isMoving; ++i)
        world->tick();
    EXPECT_FALSE(car->isMoving);
    EXPECT_TRUE(car->gameObject().compareTag("Parking Car"));
    EXPECT_EQ(audio->countEvents("playOneShot car_sound"), starts + 1);
    EXPECT_EQ(audio->countEvents("playOneShot car_bang"), bangs + 1);
    EXPECT_EQ(item.price, price - 10);
    bool redTen = false;
    for (FlyingCoin* c : world->findObjectsOfType<FlyingCoin>())
        redTen = redTen || (c->gameObject().name() == "Flying Coin Red" && c->value == 10);
    EXPECT_TRUE(redTen);

    // Along its open lane: out along the road, the barrier opens, it is paid 10 less than it was
    // worth, with the manager's share, and is gone.
    const auto paid = player().updateProfit(price - 10);
    swipe(*car, {0.0f, 0.0f, static_cast<float>(openWay)});
    const Drive out = watchExit(*car);
    EXPECT_TRUE(out.gone);
    EXPECT_FLOAT_EQ(out.barrier, 90.0f);
    ASSERT_TRUE(out.paid.has_value());
    EXPECT_EQ(*out.paid, paid);
    EXPECT_EQ(out.moneyDelta, paid);

    // A car park with no room left: the alert, and the car is lost without pay.
    G::O->Settings->salePercent = -1;
    engine::Ref<engine::GameObject> last;
    for (int i = 0; i < 80 && !G::O->mainGUI->isParkingAlertShowed; ++i) {
        auto [handed, change] = handOver(500);
        last = handed;
        EXPECT_EQ(change, 0) << "a handed-over car is never sold at the exit";
    }
    EXPECT_TRUE(G::O->mainGUI->isParkingAlertShowed);
    EXPECT_FALSE(last) << "the car that found no room is gone";
    EXPECT_TRUE(log.contains("ShowParkingFull"));
}

} // namespace
