// One tick of a full car park as the scenes build it: its 100 cells hold 50 cars, five to a row, of
// which 45 stand parked and 5 drive out along the exit road to the barrier and the despawn zone.
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/random.hpp"
#include "game/factory/belt_item.hpp"
#include "game/parking/parking_car_controller.hpp"
#include "game/parking/parking_manager.hpp"
#include "game/scenes/car_park.hpp"
#include "game/templates/game_templates.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

constexpr int kRows = 10;
constexpr int kDriving = 5;

class FullCarPark {
public:
    FullCarPark() {
        engine::setConsoleLogLevel(engine::LogLevel::Warning);
        engine::Random::seed(3);
        engine::Input::reset();
        engine::Input::install(world);
        engine::Physics::install(world);
        registerGameTemplates(world);
        world.scenes().registerScene("Park", [this](engine::Scene&) {
            park =
                buildCarPark(world, glm::vec3(0.0f), kRows, "parking3", true).getComponent<ParkingManager>();
            world.createObject("Main Camera").addComponent<engine::TouchCameraController>();
        });
        world.scenes().loadScene("Park");
        world.tick();
        // Every lane open to the left: each row's first car leaves that way when its turn comes.
        for (engine::GameObject* child : park->gameObject().children())
            if (child->compareTag("Parking Obstacle")) world.destroy(*child);
        park->borderObstacles.clear();
        for (int y = 0; y < kRows; ++y) {
            for (int x = 2; x < kRows; x += 2)
                car(x, y);
            first[static_cast<std::size_t>(y)] = &car(0, y);
        }
        world.tick();
        // Every other row sends its first car off.
        for (int i = 0; i < kDriving; ++i)
            drive(2 * i);
    }

    // A driver that has reached the despawn zone hands its row a new first car, and the first car of
    // a row whose lane end is clear of the cars passing on the road sets off: 45 parked and 5 driving.
    void keepDriving() {
        bool placed = false;
        for (int y = 0; y < kRows; ++y) {
            auto& d = drivers[static_cast<std::size_t>(y)];
            if (!d.driving || (d.car && d.car->isMoving)) continue;
            d.driving = false;
            // A crash leaves the driver parked where it was: the row's first car again.
            if (d.car) continue;
            first[static_cast<std::size_t>(y)] = &car(0, y);
            placed = true;
        }
        if (placed) world.tick();
        for (int tried = 0; tried < kRows && driving() < kDriving; ++tried) {
            next = (next + 1) % kRows;
            if (!drivers[static_cast<std::size_t>(next)].driving && laneClear(next)) drive(next);
        }
    }

    int driving() const {
        int n = 0;
        for (const auto& d : drivers)
            n += d.car && d.car->isMoving ? 1 : 0;
        return n;
    }

    engine::World world;
    ParkingManager* park = nullptr;

private:
    struct Driver {
        engine::Ref<ParkingCarController> car;
        bool driving = false;
    };

    // A car on cells x and x + 1 of row y, facing the left lane end.
    ParkingCarController& car(int x, int y) {
        engine::GameObject& made = world.instantiate("hatchback");
        made.getComponent<BeltItem>()->skipAddingToBelt = true;
        made.getComponent<BeltItem>()->price = 500;
        ParkingManager::FitCarFromExit(made);
        const glm::vec3 at = (park->Cell(x, y)->position + park->Cell(x + 1, y)->position) * 0.5f;
        made.transform().setPosition(at + glm::vec3(0.0f, ParkingManager::kCarLift, 0.0f));
        made.transform().setEulerAngles({0.0f, 270.0f, 0.0f});
        made.setParent(&park->gameObject(), true);
        auto* controller = made.getComponent<ParkingCarController>();
        controller->setEnabled(true);
        return *controller;
    }

    bool laneClear(int y) {
        const engine::Transform& t = first[static_cast<std::size_t>(y)]->transform();
        engine::RaycastHit hit;
        return engine::Physics::raycast(
                   world, t.position() + glm::vec3(0.0f, ParkingCarController::kRayLift, 0.0f), t.forward(),
                   ParkingCarController::kRayLength, engine::kAllLayers, hit) &&
               hit.object->compareTag("Parking Exit Zone");
    }

    void drive(int y) {
        auto& d = drivers[static_cast<std::size_t>(y)];
        d.car = first[static_cast<std::size_t>(y)];
        d.driving = true;
        d.car->MoveCarByManager(true);
    }

    std::array<engine::Ref<ParkingCarController>, kRows> first;
    std::array<Driver, kRows> drivers;
    int next = kRows - 2;
};

void BM_FullCarParkTick(benchmark::State& state) {
    auto park = std::make_unique<FullCarPark>();
    // Until the drivers are spread out along the road.
    for (int i = 0; i < 300; ++i) {
        park->keepDriving();
        park->world.tick();
    }
    double driving = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        park->keepDriving();
        driving += park->driving();
        state.ResumeTiming();
        park->world.tick();
    }
    int parked = 0;
    for (ParkingCarController* c : park->park->gameObject().getComponentsInChildren<ParkingCarController>())
        parked += c->enabled() && !c->isMoving ? 1 : 0;
    state.counters["parked"] = parked;
    state.counters["driving"] = benchmark::Counter(driving, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullCarParkTick)->Unit(benchmark::kMicrosecond);

} // namespace
