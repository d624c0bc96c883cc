// Cost of one tick of large synthetic factories (rings of belts with turn platforms, T-crosses and
// splitters) holding 100, 1,000 and 10,000 items, for the spacing grid and the all-pairs reference.

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/random.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/spacing.hpp"
#include "tests/game/factory/synthetic_line.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void tickFactory(benchmark::State& state, BeltHandler::SpacingPath path, bool withItems = true) {
    engine::setConsoleLogLevel(engine::LogLevel::Error);
    engine::Random::seed(3);
    BeltItem::List().clear();
    SpacingGrid::instance().clear();
    BeltHandler::spacingPath = path;
    {
        auto world = std::make_unique<engine::World>();
        world->scenes().registerScene("Factory2", [](engine::Scene&) {});
        world->scenes().loadScene("Factory2");
        auto& g = world->createObject("Global");
        world->dontDestroyOnLoad(g);
        auto& global = g.addComponent<Global>();
        global.Settings = &g.addComponent<Settings>();

        synthetic::Builder build(*world);
        build.factory(static_cast<int>(state.range(0)), 25, 25, withItems);
        // Links of the junctions and a second of flow.
        for (int i = 0; i < 60; ++i)
            world->tick();

        for (auto _ : state)
            world->tick();
        state.counters["items"] = static_cast<double>(BeltItem::List().size());
        state.counters["us_per_item"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * static_cast<double>(BeltItem::List().size()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    }
    BeltItem::List().clear();
    SpacingGrid::instance().clear();
    BeltHandler::spacingPath = BeltHandler::SpacingPath::Grid;
}

void BM_FactoryTickGrid(benchmark::State& state) {
    tickFactory(state, BeltHandler::SpacingPath::Grid);
}
void BM_FactoryTickAllPairs(benchmark::State& state) {
    tickFactory(state, BeltHandler::SpacingPath::AllPairs);
}

// The same buildings without items: what the engine's frame costs before any item moves.
void BM_FactoryTickNoItems(benchmark::State& state) {
    tickFactory(state, BeltHandler::SpacingPath::Grid, false);
}

} // namespace

BENCHMARK(BM_FactoryTickNoItems)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoryTickGrid)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoryTickAllPairs)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
