// Cost of one tick of large synthetic factories (rings of belts with turn platforms, T-crosses and
// splitters) holding 100, 1,000 and 10,000 items, for the spacing grid and the all-pairs reference.
//
// Building a factory of 10,000 items takes seconds (every building searches the others for its
// neighbours, the game's own placement path), so one factory per size is built and kept: the grid
// and the reference path tick the same factory, one after the other.

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/random.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/spacing.hpp"
#include "tests/game/factory/synthetic_line.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class Factory {
public:
    Factory(int items, bool withItems) : items_(items), withItems_(withItems) {
        engine::setConsoleLogLevel(engine::LogLevel::Error);
        engine::Random::seed(3);
        reset();
        world_ = std::make_unique<engine::World>();
        world_->scenes().registerScene("Factory2", [](engine::Scene&) {});
        world_->scenes().loadScene("Factory2");
        auto& g = world_->createObject("Global");
        world_->dontDestroyOnLoad(g);
        auto& global = g.addComponent<Global>();
        global.Settings = &g.addComponent<Settings>();

        synthetic::Builder build(*world_);
        build.factory(items, 25, 25, withItems);
        // Links of the junctions and a second of flow.
        for (int i = 0; i < 60; ++i)
            world_->tick();
    }
    ~Factory() {
        world_.reset();
        reset();
    }

    bool is(int items, bool withItems) const { return items_ == items && withItems_ == withItems; }
    engine::World& world() { return *world_; }

    // The factory of this size, built on first use; the previous one is destroyed first.
    static Factory& get(int items, bool withItems) {
        // Touched first so they outlive the kept factory at exit.
        BeltItem::List();
        SpacingGrid::instance();
        static std::unique_ptr<Factory> kept;
        if (!kept || !kept->is(items, withItems)) {
            kept.reset();
            kept = std::make_unique<Factory>(items, withItems);
        }
        return *kept;
    }

private:
    static void reset() {
        FactoryManager::ResetFloorState();
        BeltHandler::spacingPath = BeltHandler::SpacingPath::Grid;
    }

    int items_;
    bool withItems_;
    std::unique_ptr<engine::World> world_;
};

void tickFactory(benchmark::State& state, BeltHandler::SpacingPath path, bool withItems = true) {
    Factory& factory = Factory::get(static_cast<int>(state.range(0)), withItems);
    BeltHandler::spacingPath = path;
    SpacingGrid::instance().markDirty();
    for (auto _ : state)
        factory.world().tick();
    state.counters["items"] = static_cast<double>(BeltItem::List().size());
    state.counters["us_per_item"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(BeltItem::List().size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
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
// Each size: the grid, then the reference on the same factory.
BENCHMARK(BM_FactoryTickGrid)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoryTickAllPairs)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoryTickGrid)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoryTickAllPairs)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoryTickGrid)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoryTickAllPairs)->Arg(10000)->Unit(benchmark::kMillisecond);
