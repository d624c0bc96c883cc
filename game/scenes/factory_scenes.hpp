#pragma once

#include <string>

namespace engine {
class World;
}

// The layout of a factory floor scene.
struct FactoryFloorPlan {
    std::string sceneName;
    int columns = 14; // tiles across, from x = firstColumnX
    float firstColumnX = -35.0f;
    int rows = 13; // tiles up, from z = 25
    float firstRowZ = 25.0f;
};

// Registers the templates of the floor and the factory scenes "Factory2" and "Factory3".
void registerFactoryScenes(engine::World& world);

// Builds one factory floor into the world's scene being loaded.
void buildFactoryScene(engine::World& world, const FactoryFloorPlan& plan);

// The plans of the two factory scenes.
FactoryFloorPlan factoryPlan(const std::string& sceneName);
