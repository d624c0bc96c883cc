#pragma once

#include "game/factory/spawner.hpp"

#include <string>
#include <vector>

namespace engine {
class World;
}

// An entrance above the top row (feeding the top tile of its column) or beside the right edge
// (feeding the last tile of its row). Its id is its gate's: gate 1 is open from the start.
struct FloorEntrance {
    int id;
    Spawner::ItemType type;
    bool onTop;
    int index; // column when on top, row when on the right
};

// The layout of a factory floor scene.
struct FactoryFloorPlan {
    std::string sceneName;
    int columns = 14; // tiles across, from x = firstColumnX
    float firstColumnX = -35.0f;
    int rows = 13; // tiles up, from z = 25
    float firstRowZ = 25.0f;
    // The three locked zones on the right; a challenge map's floor is open from the start.
    bool lockedZones = true;
    // Metal bricks above the first column, threads and plastic beside the right edge, in the zones
    // where the seat and dashboard stations find room.
    std::vector<FloorEntrance> entrances = {{1, Spawner::ItemType::metalBrick, true, 0},
                                            {2, Spawner::ItemType::threads, false, 9},
                                            {3, Spawner::ItemType::plastic, false, 6}};
};

// Registers the templates of the floor and the factory scenes "Factory2" and "Factory3".
void registerFactoryScenes(engine::World& world);

// Builds one factory floor into the world's scene being loaded.
void buildFactoryScene(engine::World& world, const FactoryFloorPlan& plan);

// The plans of the two factory scenes.
FactoryFloorPlan factoryPlan(const std::string& sceneName);
