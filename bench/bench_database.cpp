// Cost of one tick of the player database: N row updates (or variable writes) and the commit.

#include "engine/core/log.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/metrics_types.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Each benchmark builds its own database in a temporary folder, then times a loop in which one
// pass stands for a game tick: n changes followed by one commitTick. Setup ends with a commit of
// its own, so the starting rows are not charged to the first timed pass. The folder name depends
// only on the process id, so two of these must not be alive at once: the second would delete the
// first's files.
struct PlayerDatabase {
    std::filesystem::path dir;
    std::unique_ptr<DataManager> dm;
    std::vector<std::shared_ptr<MetricsTypes::buildings>> rows;

    explicit PlayerDatabase(int rowCount) {
        engine::setConsoleLogLevel(engine::LogLevel::Warning);
        dir = std::filesystem::temp_directory_path() / ("cf-bench-db-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        DataManagerSettings s;
        s.dataTypesNamespace = "MetricsTypes";
        s.enableDataCaching = true;
        s.filePath = dir / "metrics.bytes";
        // Declares counter0 to counter99, as many as the largest run of BM_TickSettingVariables
        // writes.
        for (int i = 0; i < 100; ++i)
            s.dataVariablesDeclaration.push_back({"counter" + std::to_string(i), 0, ""});
        dm = std::make_unique<DataManager>(s);
        for (int i = 0; i < rowCount; ++i) {
            auto b = std::make_shared<MetricsTypes::buildings>();
            b->workshop_dict_id = 1 + i % 15;
            dm->AddRowData(b);
            rows.push_back(b);
        }
        dm->commitTick();
    }
    ~PlayerDatabase() {
        // The manager goes first, so that it no longer uses the folder when the files are deleted.
        dm.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_TickUpdatingRows(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PlayerDatabase db(n);
    for (auto _ : state) {
        for (auto& row : db.rows) {
            row->produced += 1;
            db.dm->UpdateRowData(row);
        }
        db.dm->commitTick();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TickUpdatingRows)->Arg(1)->Arg(10)->Arg(100);

void BM_TickSettingVariables(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PlayerDatabase db(0);
    double value = 0;
    for (auto _ : state) {
        // A new value each pass, so that no write repeats what is already stored.
        value += 1;
        for (int i = 0; i < n; ++i)
            db.dm->SetVariable("counter" + std::to_string(i), value);
        db.dm->commitTick();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TickSettingVariables)->Arg(1)->Arg(10)->Arg(100);

// The loop removes no rows, so the table grows during the run: with n = 100, pass 51 starts with
// 5,000 rows.
void BM_TickAddingRows(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PlayerDatabase db(0);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            db.dm->AddRowData(std::make_shared<MetricsTypes::completed_quests>());
        db.dm->commitTick();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TickAddingRows)->Arg(1)->Arg(10)->Arg(100);

} // namespace
