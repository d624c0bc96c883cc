#pragma once

#include "../core/db_test_support.hpp"
#include "../core/notice_recorder.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/random.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/declared_variables.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game_test {

// A world with the global object (Global, Settings, Variables, PlayerData, Kronos), a design database
// that each test fills on a temporary file, a player database with the declared variables on a
// temporary file, a fixed clock and a seeded random source.
class GlobalFixture : public TempFolderTest {
protected:
    static constexpr std::int64_t kNow = 1'700'000'000;

    explicit GlobalFixture(std::uint64_t seed) : randomSeed(seed) {}

    void SetUp() override {
        TempFolderTest::SetUp();
        engine::setConsoleLogLevel(engine::LogLevel::Warning);
        engine::Paths::setPersistentDataPathOverride(dir.string());
        engine::Clock::setFixedUtc(kNow);
        engine::Random::seed(randomSeed);
        world = std::make_unique<engine::World>();

        DataManagerSettings design;
        design.dataTypesNamespace = "DictTypes";
        design.filePath = dir / "design.bytes";
        dictionary = std::make_unique<DataManager>(design);
    }

    void TearDown() override {
        notices.reset();
        world.reset();
        engine::Clock::useSystem();
        engine::Paths::setPersistentDataPathOverride("");
        TempFolderTest::TearDown();
    }

    // The design database: the fixture's until makeGlobal hands it to the global object.
    DataManager& dict() { return dictionary ? *dictionary : *global->Dictionary; }

    // Builds the global object and makes `factory` current; components start on the first tick.
    void makeGlobal(int factory = 0) {
        globalObject = &world->createObject("Global");
        world->dontDestroyOnLoad(*globalObject);
        global = &globalObject->addComponent<Global>();
        settings = &globalObject->addComponent<Settings>();
        global->Settings = settings;
        global->Variables = &globalObject->addComponent<Variables>();
        auto s = metricsSettings(dir / "metrics.bytes");
        s.dataVariablesDeclaration = declaredVariables();
        global->Metrics = std::make_unique<DataManager>(s);
        Global* g = global;
        global->Metrics->setGamePostfixSource([g] { return g->getGamePostfix(); });
        global->Dictionary = std::move(dictionary);
        player = &globalObject->addComponent<PlayerData>();
        global->PlayerData = player;
        kronos = &globalObject->addComponent<Kronos>();
        global->Kronos = kronos;
        onGlobalBuilt();
        global->SetFactoryNumber(factory);
    }

    // Runs before the factory is selected, which already reloads the player state and calendar.
    virtual void onGlobalBuilt() {}

    DataManager& metrics() { return *global->Metrics; }
    DataManager& design() { return *global->Dictionary; }
    double var(const std::string& name, bool direct = false) {
        return metrics().GetVariable(name, direct).number;
    }
    std::string text(const std::string& name, bool direct = false) {
        return metrics().GetVariable(name, direct).text.value_or("<null>");
    }
    template <class T> void setVar(const std::string& name, const T& value, bool direct = false) {
        metrics().SetVariable(name, value, direct);
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            world->tick();
    }

    std::uint64_t randomSeed;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<DataManager> dictionary;
    engine::GameObject* globalObject = nullptr;
    Global* global = nullptr;
    Settings* settings = nullptr;
    PlayerData* player = nullptr;
    Kronos* kronos = nullptr;
    // Stands in for the HUD, the popup manager and the windows of the scene, once a test makes it.
    std::unique_ptr<NoticeRecorder> notices;
};

} // namespace game_test
