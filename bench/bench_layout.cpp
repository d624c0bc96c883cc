// Save and load of a full factory floor: every tile of a 10 x 13 floor holds a building.
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/layout_save.hpp"
#include "game/templates/game_templates.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The first factory's floor.
constexpr int kColumns = 14;
constexpr int kRows = 13;

// The layout text of a full floor: columns of belts flowing down, every tenth building a turn
// platform and every seventh a T-cross, so the index arrays are filled too.
std::string fullFloorText() {
    SaveGameStruct s;
    int uid = 0;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            // The turn platform is tested first, so a count that fits both rules, such as 69,
            // gives a platform. Here uid is still the number of buildings placed before this one:
            // 9 gives a platform saved with UID 10.
            int kind = uid % 10 == 9  ? BeltHandler::Rotator
                       : uid % 7 == 6 ? BeltHandler::TCross
                                      : BeltHandler::Simple;
            s.buildingID.push_back(kind);
            s.UID.push_back(++uid);
            // Positions and angles are stored multiplied by 10,000: the first tile at (-35, 0, 25)
            // becomes (-350000, 0, 250000), and 1800000 is 180 degrees. The Floor constructor lays
            // its tiles by the same formula, so each building has a tile under it.
            s.position.push_back({(-35.0 + 10.0 * c) * 10000, 0.0, (25.0 + 10.0 * r) * 10000});
            s.rotation.push_back(1800000);
            // Only these two kinds append here, so an entry's place is its rank among buildings of
            // its kind, not its index in buildingID.
            if (kind == BeltHandler::Rotator) {
                s.inputRotationPlatform.push_back(1);
                s.outputRotationPlatform.push_back(0);
            } else if (kind == BeltHandler::TCross) {
                s.input1TCross.push_back(0);
                s.input2TCross.push_back(1);
                s.outputTCross.push_back(2);
            }
        }
    return s.ToJson();
}

// A world with tiles and a manager but no buildings yet. The world owns the manager, so fm is
// valid only as long as world.
struct Floor {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    FactoryManager* fm = nullptr;

    Floor() {
        engine::setConsoleLogLevel(engine::LogLevel::Error);
        registerGameTemplates(*world);
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r)
                world->instantiate("Floor Tile")
                    .transform()
                    .setPosition({-35.0f + 10.0f * static_cast<float>(c), 0.0f,
                                  25.0f + 10.0f * static_cast<float>(r)});
        fm = &world->createObject("FactoryManager").addComponent<FactoryManager>();
        world->tick();
    }

    // Empties the floor for another load. Only handlers without a parent are destroyed, since
    // children go with their parent; a tick runs before the cells are switched on again and the
    // static floor state is reset.
    void clear() {
        for (BeltHandler* b : world->findObjectsOfType<BeltHandler>(true))
            if (!b->gameObject().parent()) world->destroy(b->gameObject());
        world->tick();
        for (CellSnapper* c : world->findObjectsOfType<CellSnapper>(true))
            c->RenderOnOff(true);
        FactoryManager::ResetFloorState();
    }

    // Loads text and runs the first frame, where the junctions search their neighbours.
    void load(const std::string& text) {
        fm->LoadLayout(text);
        world->tick();
    }
};

void BM_SaveFullFloor(benchmark::State& state) {
    Floor floor;
    floor.load(fullFloorText());
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildLayoutText(*floor.world));
    state.counters["buildings"] = kColumns * kRows;
}
BENCHMARK(BM_SaveFullFloor)->Unit(benchmark::kMicrosecond);

void BM_ReadFullFloorRecord(benchmark::State& state) {
    const std::string text = fullFloorText();
    for (auto _ : state) {
        // A fresh record each pass, so none starts with arrays filled by the one before.
        SaveGameStruct s;
        benchmark::DoNotOptimize(SaveGameStruct::FromJson(text, s));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadFullFloorRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadFullFloor(benchmark::State& state) {
    Floor floor;
    const std::string text = fullFloorText();
    for (auto _ : state) {
        // Clearing stays outside the timing, so the figure covers LoadLayout and the first tick.
        // The first pass clears a floor that is already empty.
        state.PauseTiming();
        floor.clear();
        state.ResumeTiming();
        floor.load(text);
    }
    state.counters["buildings"] = kColumns * kRows;
}
BENCHMARK(BM_LoadFullFloor)->Unit(benchmark::kMillisecond);

} // namespace
