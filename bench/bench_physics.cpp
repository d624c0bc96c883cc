/*
 * Times two uses of a physics world laid out as a grid: ticking it while cars move among trigger
 * zones, and casting rays from screen points into it. Each benchmark builds a Floor before its
 * timed loop, so set-up cost stays out of the result. Floor owns the world and keeps plain
 * pointers to the cars it created there, which the tick benchmark moves just before each tick.
 */
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// A floor of n x n solid tiles, a trigger zone on every tenth tile and cars driving across.
struct Floor {
    World world;
    std::vector<GameObject*> cars;

    Floor(int n, int carCount) {
        setConsoleLogLevel(LogLevel::Warning);
        Physics::install(world);
        for (int x = 0; x < n; ++x)
            for (int z = 0; z < n; ++z) {
                GameObject& tile = world.createObject("tile");
                tile.transform().setPosition({x * 10.0f, -0.5f, z * 10.0f});
                tile.addComponent<BoxCollider>().size = {10, 1, 10};
                // With n = 20 this holds when z is 0 or 10, so the zones form two rows of 20, 40
                // in all.
                if ((x * n + z) % 10 == 0) {
                    GameObject& zone = world.createObject("zone");
                    zone.transform().setPosition({x * 10.0f, 1.0f, z * 10.0f});
                    auto& c = zone.addComponent<BoxCollider>();
                    c.size = {4, 2, 4};
                    c.isTrigger = true;
                }
            }
        for (int i = 0; i < carCount; ++i) {
            GameObject& car = world.createObject("car");
            car.transform().setPosition({(i % n) * 10.0f, 1.0f, (i / n) * 7.0f});
            car.addComponent<BoxCollider>().size = {2, 1.5f, 4};
            cars.push_back(&car);
        }
    }
};

void BM_TriggerTick(benchmark::State& state) {
    Floor floor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    float step = 0.0f;
    for (auto _ : state) {
        step += 1.0f;
        // Steps 1 to 100 carry each car 120 units forward, then the sign flips and they drive
        // back.
        for (GameObject* car : floor.cars)
            car->transform().translate({0, 0, step > 100 ? -1.2f : 1.2f});
        if (step > 200) step = 0;
        floor.world.tick();
    }
    state.SetLabel(std::to_string(state.range(0) * state.range(0)) + " tiles, " +
                   std::to_string(state.range(1)) + " cars");
}
BENCHMARK(BM_TriggerTick)->Args({20, 50})->Args({40, 200});

void BM_ScreenRay(benchmark::State& state) {
    Floor floor(static_cast<int>(state.range(0)), 50);
    int i = 0;
    for (auto _ : state) {
        RaycastHit hit;
        // Cycles through 200 points on one line: i = 50 gives (50, 25).
        float x = static_cast<float>(i++ % 200);
        benchmark::DoNotOptimize(Physics::raycast(floor.world, Physics::screenPointToRay({x, x * 0.5f}),
                                                  1000.0f, kAllLayers, hit, QueryTriggers::Ignore));
    }
}
BENCHMARK(BM_ScreenRay)->Arg(20)->Arg(40);

} // namespace
