// One tick of a full car park as the scenes build it: its 100 cells with 45 parked cars, and 5 more
// driving out along the exit road to the barrier and the despawn zone at any time.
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

#include <memory>
#include <vector>

namespace {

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
            park = buildCarPark(world, glm::vec3(0.0f), 10, "parking3", true).getComponent<ParkingManager>();
            world.createObject("Main Camera").addComponent<engine::TouchCameraController>();
        });
        world.scenes().loadScene("Park");
        world.tick();
        // Open lanes: the cars stand in rows 0 to 8, the drivers leave along row 9.
        for (engine::GameObject* child : park->gameObject().children())
            if (child->compareTag("Parking Obstacle")) world.destroy(*child);
        park->borderObstacles.clear();
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 10; x += 2)
                car(x, y, 90.0f);
        world.tick();
    }

    // A driver leaves along row 9 once the last one has turned off its line onto the road.
    void keepDriving() {
        std::erase_if(drivers, [](const engine::Ref<ParkingCarController>& d) { return !d; });
        if (drivers.size() >= 5) return;
        const float row = park->Cell(0, 9)->position.z;
        for (auto& d : drivers)
            if (!d->onExitRun() || d->transform().position().z > row - 6.0f) return;
        ParkingCarController& next = car(8, 9, 270.0f);
        world.tick();
        next.MoveCarByManager(true);
        drivers.emplace_back(&next);
    }

    engine::World world;
    ParkingManager* park = nullptr;
    std::vector<engine::Ref<ParkingCarController>> drivers;

private:
    ParkingCarController& car(int x, int y, float yaw) {
        engine::GameObject& made = world.instantiate("hatchback");
        made.getComponent<BeltItem>()->skipAddingToBelt = true;
        made.getComponent<BeltItem>()->price = 500;
        ParkingManager::FitCarFromExit(made);
        const glm::vec3 at = (park->Cell(x, y)->position + park->Cell(x + 1, y)->position) * 0.5f;
        made.transform().setPosition(at + glm::vec3(0.0f, ParkingManager::kCarLift, 0.0f));
        made.transform().setEulerAngles({0.0f, yaw, 0.0f});
        made.setParent(&park->gameObject(), true);
        auto* controller = made.getComponent<ParkingCarController>();
        controller->setEnabled(true);
        return *controller;
    }
};

void BM_FullCarParkTick(benchmark::State& state) {
    auto park = std::make_unique<FullCarPark>();
    // Until the drivers are out on the road.
    for (int i = 0; i < 300; ++i) {
        park->keepDriving();
        park->world.tick();
    }
    double driving = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        park->keepDriving();
        state.ResumeTiming();
        park->world.tick();
        driving += static_cast<double>(park->drivers.size());
    }
    int parked = 0;
    for (ParkingCarController* c : park->park->gameObject().getComponentsInChildren<ParkingCarController>())
        parked += c->enabled() && !c->isMoving ? 1 : 0;
    state.counters["parked"] = parked;
    state.counters["driving"] = benchmark::Counter(driving, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullCarParkTick)->Unit(benchmark::kMicrosecond);

} // namespace
