// Cost of the fixed tick: empty, and with many objects each running an every-frame hook.
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

class Spinner : public engine::Component {
public:
    float angle = 0.0f;

protected:
    void update() override { angle += world().time().deltaTime * 90.0f; }
};

void BM_EmptyTick(benchmark::State& state) {
    engine::World world;
    for (auto _ : state)
        world.tick();
}
BENCHMARK(BM_EmptyTick);

void BM_TickWithHooks(benchmark::State& state) {
    engine::setConsoleLogLevel(engine::LogLevel::Warning);
    engine::World world;
    for (int i = 0; i < state.range(0); ++i)
        world.createObject(fmt::format("o{}", i)).addComponent<Spinner>();
    world.tick(); // first-frame hooks
    for (auto _ : state)
        world.tick();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TickWithHooks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same objects nested two deep, as items sit on buildings.
void BM_TickWithNestedHooks(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < state.range(0) / 10; ++i) {
        auto& parent = world.createObject(fmt::format("p{}", i));
        for (int j = 0; j < 10; ++j)
            world.createObject("c", &parent).addComponent<Spinner>();
    }
    world.tick();
    for (auto _ : state)
        world.tick();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TickWithNestedHooks)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
