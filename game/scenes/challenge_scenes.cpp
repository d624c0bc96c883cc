#include "game/scenes/challenge_scenes.hpp"

#include "engine/core/world.hpp"

#include <array>

namespace {

using Item = Spawner::ItemType;

struct MapFloor {
    const char* scene;
    int columns;
    int rows;
    // Threads and plastic come in beside the right edge at these rows; -1: the map has none.
    int threadsRow;
    int plasticRow;
};

// Small floors for the money, part and best-month goals; the car and the long goals get room for
// a whole line. Seats need threads; the maps that reward a rich line bring plastic too.
constexpr std::array<MapFloor, 8> kMaps{{
    {"FChallenge1", 8, 10, -1, -1},
    {"FChallenge2", 8, 10, -1, -1},
    {"FChallenge3", 9, 11, -1, -1},
    {"FChallenge4", 9, 11, 7, -1},
    {"FChallenge5", 10, 10, -1, -1},
    {"FChallenge6", 12, 12, 9, 6},
    {"FChallenge7", 12, 12, -1, -1},
    {"FChallenge8", 12, 13, 9, 6},
}};

} // namespace

FactoryFloorPlan challengePlan(const std::string& sceneName) {
    FactoryFloorPlan plan;
    for (const MapFloor& m : kMaps) {
        if (sceneName != m.scene) continue;
        plan.sceneName = sceneName;
        plan.columns = m.columns;
        plan.rows = m.rows;
        plan.lockedZones = false;
        plan.entrances = {{1, Item::metalBrick, true, 0}};
        if (m.threadsRow >= 0) plan.entrances.push_back({2, Item::threads, false, m.threadsRow});
        if (m.plasticRow >= 0) plan.entrances.push_back({3, Item::plastic, false, m.plasticRow});
        return plan;
    }
    return {};
}

void registerChallengeScenes(engine::World& world) {
    for (const MapFloor& m : kMaps) {
        const std::string scene = m.scene;
        world.scenes().registerScene(
            scene, [&world, scene](engine::Scene&) { buildFactoryScene(world, challengePlan(scene)); });
    }
}
