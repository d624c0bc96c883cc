#pragma once

#include "game/core/data_manager.hpp"

#include "engine/core/object.hpp"

#include <array>
#include <string>

// The launch scene's component: imports a legacy player database, then loads "Main".
class DatabaseImporter : public engine::Component {
protected:
    void start() override;
};

// Opens one of the registry's databases when its object is created, in creation order. The game
// cannot go on without the player database: failing to open it raises an engine::FatalError.
class DataManagerHost : public engine::Component {
public:
    enum class Role { Dictionary, Metrics };
    DataManagerHost(Role role, DataManagerSettings settings) : role_(role), settings_(std::move(settings)) {}

protected:
    void onCreated() override;
    void onDestroyed() override;

private:
    Role role_;
    DataManagerSettings settings_;
    int commitSystem_ = 0;
};

// Loads the first game scene once the global object is up.
class onGlobalsLoaded : public engine::Component {
public:
    enum class SceneIndex {
        Scene0,
        Scene1,
        Scene2,
        Scene3,
        Scene4,
        Scene5,
        Scene6,
        Scene7,
        Scene8,
        Scene9,
        Scene10,
        Scene11,
        Scene12,
        Scene13
    };
    SceneIndex nextSceneIndex = SceneIndex::Scene0;
    std::array<std::string, 11> scenesIndexes{};

protected:
    void start() override;
};
