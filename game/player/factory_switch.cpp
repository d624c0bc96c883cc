/*
 * Moves the player between factories through short transition scenes. Each scene component waits,
 * changes the stored progress or the current factory in a first timed step, then loads a floor
 * scene in a second one; the factory number held by G::O carries the choice from one step to the
 * other. Factory switches, plain resets and challenge wipes share the helpers for variables, rows
 * and scenes. A reset has to clear variables and rows before the caches are reloaded, or the old
 * progress would be read back. Both timed steps run inside guarded, so an exception sends the
 * player to the first factory.
 */
#include "game/player/factory_switch.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/scene_loader.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// The true flag asks for the copy shared by all factories instead of the current factory's own
// one.
int sharedInt(const char* name) {
    return variableInt(metricsDb().GetVariable(name, true).number);
}

void setShared(const char* name, int value) {
    metricsDb().SetVariable(name, value, true);
}

// Works for row types with a `factory` column only; another table fails to compile here.
template <class Row> void deleteRowsOf(DataManager& metrics, int factoryNumber) {
    for (const auto& row : metrics.GetTableData<Row>())
        if (row->factory == factoryNumber) metrics.DeleteRowData(row);
}

// Whether a factory number has a scene that the game can load.
bool enterable(engine::World& world, int factoryNumber) {
    // An empty name means the number has no scene, so the world is asked only about real names.
    const std::string scene = factorySceneOf(factoryNumber);
    return !scene.empty() && world.scenes().hasScene(scene);
}

// The running challenge map, 0 when none runs, -1 when the stored one cannot be entered (it is
// cleared then, so that the next start does not fail on it again).
int runningChallenge(engine::World& world) {
    const int c = sharedInt("current_challenge");
    if (c <= 0) return 0;
    // Map ids lie 2 below their factory numbers: challenge 1 is factory 3. The -1 below differs
    // from 0 on purpose: Janus then ignores the pending choice and the stored factory as well.
    if (!enterable(world, c + 2)) {
        engine::logWarning("The running challenge {} cannot be entered; back to the first factory", c);
        setShared("current_challenge", 0);
        return -1;
    }
    return c;
}

// The current factory after a reset: its year back to the first, its zones to open again on the
// floor, the caches and the calendar reloaded, one more reset counted.
void finishFactoryReset() {
    // Call this after the variables and rows are wiped: the reloads below read the stored values,
    // so an earlier call would cache the old progress again.
    DataManager& metrics = metricsDb();
    const int number = G::O->getFactoryNumber();
    bool exists = false;
    auto row = metrics.GetRowData<MetricsTypes::factories>(factoriesRowOf(number), exists);
    if (exists && row) {
        row->year = kFirstYearOfFactory;
        metrics.UpdateRowData(row);
    }
    if (PlayerData* pd = G::O->PlayerData.get()) {
        pd->restoreZones = true;
        pd->UpdateVariables();
        pd->UpdateMetrics();
        // Money made before the reset is not the fresh factory's month.
        pd->clearRunningMonth();
    }
    if (Kronos* k = G::O->Kronos.get()) {
        k->UpdateData();
        k->clearRunningMonth();
    }
    // The fresh factory has its market from its first month.
    if (PlayerData* pd = G::O->PlayerData.get()) pd->FillStatistics();
    // Both resets name game_resets among the kept variables, so the count continues from its old
    // value.
    metrics.SetVariable("game_resets", variableInt(metrics.GetVariable("game_resets").number) + 1);
}

// Loads a factory's scene; a number without a scene goes to the first factory with a warning.
void loadFactoryScene(engine::World& world, int factoryNumber) {
    std::string scene = factorySceneOf(factoryNumber);
    // The number is checked again although the callers chose it, because this is the last point
    // before the load. When the first factory itself fails the check, nothing is switched and
    // "Factory2" is still tried.
    if (!enterable(world, factoryNumber)) {
        engine::logWarning("Factory {} has no scene{}; back to the first factory", factoryNumber,
                           scene.empty() ? std::string() : " \"" + scene + "\"");
        if (factoryNumber != kFirstFactory) {
            // The stored choice is corrected along with the current factory, so that the next
            // start does not return to the number without a scene.
            metricsDb().SetVariable("factory_id", kFirstFactory);
            enterFactory(kFirstFactory);
        }
        scene = "Factory2";
    }
    loadSceneByName(world, scene);
}

// Runs one step of a transition scene; a failure is logged and the player still reaches a floor.
template <class Fn> void guarded(engine::World& world, const char* what, Fn&& fn) {
    // Covers only what fn does now. A callback that fn schedules runs later, outside this try,
    // which is why each ReturnToGame has a guarded call of its own.
    try {
        fn();
    } catch (const std::exception& e) {
        engine::logError("{} failed: {}; back to the first factory", what, e.what());
        // The second try keeps a failing switch from skipping the scene load after it.
        try {
            enterFactory(kFirstFactory);
        } catch (const std::exception& again) {
            engine::logError("The first factory cannot be made current: {}", again.what());
        }
        loadSceneByName(world, "Factory2");
    }
}

} // namespace

std::string factorySceneOf(int factoryNumber) {
    if (factoryNumber == kFirstFactory) return "Factory2";
    if (factoryNumber == kSecondFactory) return "Factory3";
    // Number 1 belongs to no factory and falls out here with the negative ones. From 3 on the
    // number leads to a design row: factory 5 reads Quest_Maps row 3.
    if (factoryNumber < 3 || factoryNumber > kLastFactoryNumber) return {};
    bool exists = false;
    auto map = dictionaryDb().GetRowData<DictTypes::Quest_Maps>(factoryNumber - 2, exists);
    if (!exists || !map || !map->scene) return {};
    return *map->scene;
}

void loadSceneByName(engine::World& world, const std::string& scene) {
    if (SceneLoader* loader = G::O ? G::O->SceneLoader.get() : nullptr)
        loader->Load(scene);
    else
        world.scenes().loadScene(scene);
}

int factoriesRowOf(int factoryNumber) {
    // Factory 0 takes row 1, which is free because no factory has the number 1; 2 and above are
    // their own row ids.
    return factoryNumber == kFirstFactory ? 1 : factoryNumber;
}

void enterFactory(int factoryNumber) {
    // The number is set first, since the statistics are filled for whichever factory is current.
    G::O->SetFactoryNumber(factoryNumber);
    if (PlayerData* pd = G::O->PlayerData.get()) pd->FillStatistics();
}

void resetFactoryVariables(DataManager& metrics, std::initializer_list<const char*> kept) {
    // Walks the declared variables, not the stored ones, so a stored variable without a
    // declaration keeps its value. The writes go to the current factory, which must therefore
    // still be the one being reset.
    for (const DataVariableInitializer& init : metrics.settings().dataVariablesDeclaration) {
        if (std::any_of(kept.begin(), kept.end(), [&](const char* k) { return init.name == k; })) continue;
        DataVariable v;
        v.name = init.name;
        v.number = init.number;
        v.text = init.text;
        metrics.SetVariable(v);
    }
}

void deleteFactoryRows(DataManager& metrics, int factoryNumber, bool withZones) {
    deleteRowsOf<MetricsTypes::stat_prizes>(metrics, factoryNumber);
    deleteRowsOf<MetricsTypes::completed_quests>(metrics, factoryNumber);
    deleteRowsOf<MetricsTypes::statistics>(metrics, factoryNumber);
    deleteRowsOf<MetricsTypes::workshops>(metrics, factoryNumber);
    deleteRowsOf<MetricsTypes::buildings>(metrics, factoryNumber);
    deleteRowsOf<MetricsTypes::entrance_gates>(metrics, factoryNumber);
    // A plain reset keeps these rows because restoreZones opens the zones again from them; a
    // challenge wipe removes them.
    if (withZones) deleteRowsOf<MetricsTypes::opened_zones>(metrics, factoryNumber);
}

// ---- Janus ----

void Janus::start() {
    invoke("ChangingFactory", kChangeDelay, [this] { ChangingFactory(); });
}

void Janus::ChangingFactory() {
    guarded(world(), "The factory switch", [this] {
        // Three outcomes: a map above 0 is entered, 0 falls back to the card's choice or the
        // stored factory, and -1 leaves next at the first factory.
        const int c = runningChallenge(world());
        int next = kFirstFactory;
        if (c > 0) {
            next = c + 2;
        } else {
            if (c == 0)
                next = G::O->nextFactoryNumber != -1 ? G::O->nextFactoryNumber : sharedInt("factory_id");
            // Only the two regular factories may come from a choice or from storage; a map is
            // reached through current_challenge alone. A stored 5 is therefore replaced by 0 with
            // an info line, a stored 1 with a warning.
            if (next != kFirstFactory && next != kSecondFactory) {
                if (next > kSecondFactory)
                    engine::logInfo("Stored factory {} is no factory to start in; the first factory", next);
                else
                    engine::logWarning("Factory {} does not exist; the first factory", next);
                next = kFirstFactory;
            }
            metricsDb().SetVariable("factory_id", next);
        }
        enterFactory(next);
        // The choice is used once. Its unset value is -1 because 0 is a real choice, the first
        // factory.
        G::O->nextFactoryNumber = -1;
        // The timer is set last: if a step above throws, guarded loads a floor and no second load
        // follows.
        invoke("ReturnToGame", kReturnDelay, [this] { ReturnToGame(); });
    });
}

void Janus::ReturnToGame() {
    guarded(world(), "Entering the factory", [this] { loadFactoryScene(world(), G::O->getFactoryNumber()); });
}

// ---- Adonis ----

void Adonis::start() {
    invoke("ResetProgress", kResetDelay, [this] { ResetProgress(); });
}

void Adonis::ResetProgress() {
    guarded(world(), "The factory reset", [this] {
        DataManager& metrics = metricsDb();
        // The backend keeps the install's ad revenue and source: zeroing them would overwrite its totals.
        resetFactoryVariables(
            metrics, {"id", "game_resets", "ads_income", "traffic_source", "traffic_source_resolved"});
        // Must precede finishFactoryReset, whose FillStatistics call builds the market anew once
        // the old statistics rows are gone.
        deleteFactoryRows(metrics, G::O->getFactoryNumber(), false);
        finishFactoryReset();
        engine::logInfo("Factory {} reset", G::O->getFactoryNumber());
        invoke("ReturnToGame", kReturnDelay, [this] { ReturnToGame(); });
    });
}

void Adonis::ReturnToGame() {
    guarded(world(), "Entering the factory", [this] { loadFactoryScene(world(), G::O->getFactoryNumber()); });
}

// ---- AdonisChallenge ----

void AdonisChallenge::start() {
    invoke("ResetProgress", kResetDelay, [this] { ResetProgress(); });
}

void AdonisChallenge::ResetProgress() {
    guarded(world(), "The challenge wipe", [this] {
        const int number = G::O->getFactoryNumber();
        // Outside a challenge map nothing is wiped, but the return below is still scheduled, so
        // the player does not stay in this scene.
        if (number >= 3) {
            DataManager& metrics = metricsDb();
            // The map being played is the current factory's.
            const int map = number - 2;
            for (const auto& row : metrics.GetTableData<MetricsTypes::challenges>()) {
                if (row->challenge_id != map) continue;
                // With is_processed back at 0, Kronos picks this row up again as the running
                // attempt.
                row->is_processed = 0;
                row->coins = 0;
                row->keys = 0;
                row->month = 0;
                row->current_value = 0;
                // A won map that is left shows its record, not its progress.
                row->is_started = 0;
                // Kronos counts a win or a loss only for a row whose starts_new is above 0.
                row->starts_new += 1;
                metrics.UpdateRowData(row);
            }
            // The first-win key is given once, however often the map is played.
            resetFactoryVariables(metrics, {"id", "game_resets", "current_challenge", "keys_received"});
            deleteFactoryRows(metrics, number, true);
            finishFactoryReset();
            engine::logInfo("Challenge map {} wiped", map);
        }
        invoke("ReturnToGame", kReturnDelay, [this] { ReturnToGame(); });
    });
}

void AdonisChallenge::ReturnToGame() {
    guarded(world(), "Leaving the challenge", [this] {
        PlayerData* pd = G::O->PlayerData.get();
        // Read and cleared at once, so the request cannot carry over into a later wipe.
        int next = pd ? pd->wipeChallengeMap : 0;
        if (pd) pd->wipeChallengeMap = 0;
        if (next > 0 && !enterable(world(), next + 2)) {
            engine::logWarning("Challenge map {} cannot be entered; back to the first factory", next);
            next = 0;
        }
        // From the first factory no map is entered, whatever was requested.
        if (G::O->getFactoryNumber() == kFirstFactory) next = 0;
        // A 0 ends the challenge; otherwise Janus would enter the old map again at its next run.
        // With next 4 the factory below is 6.
        setShared("current_challenge", next);
        const int factory = next > 0 ? next + 2 : kFirstFactory;
        enterFactory(factory);
        loadFactoryScene(world(), factory);
    });
}
