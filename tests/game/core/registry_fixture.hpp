#pragma once

#include "db_test_support.hpp"

#include "engine/core/world.hpp"
#include "engine/platform/paths.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"

#include <memory>
#include <vector>

// A world with a persistent global object carrying Global (so G::O is set) and a player database
// on a temporary file. Tests add their own components to `global` and tick the world.
class RegistryFixture : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        engine::Paths::setPersistentDataPathOverride(dir.string());
        world = std::make_unique<engine::World>();
    }

    void TearDown() override {
        world.reset();
        engine::Paths::setPersistentDataPathOverride("");
        TempFolderTest::TearDown();
    }

    // Creates the global object with its registry and player database, declaring `declared`.
    Global& makeGlobal(std::vector<DataVariableInitializer> declared) {
        globalObject = &world->createObject("Global");
        world->dontDestroyOnLoad(*globalObject);
        Global& g = globalObject->addComponent<Global>();
        auto settings = metricsSettings(dir / "metrics.bytes");
        settings.dataVariablesDeclaration = std::move(declared);
        g.Metrics = std::make_unique<DataManager>(settings);
        g.Metrics->setGamePostfixSource([&g] { return g.getGamePostfix(); });
        return g;
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            world->tick();
    }

    std::unique_ptr<engine::World> world;
    engine::GameObject* globalObject = nullptr;
};
