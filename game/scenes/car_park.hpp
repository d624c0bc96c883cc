#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace engine {
class GameObject;
class World;
} // namespace engine

// A rectangle of the floor seen from above: world (x, z).
struct FloorArea {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

// The car parks of a floor, levels 1 to 3 on one site, the third shown: FactoryManager's
// parking1, parking2 and parking3. The factory scenes build theirs with it, and so can a challenge
// map, inside its scene builder.
struct CarParks {
    engine::GameObject* level[3] = {nullptr, nullptr, nullptr};
    // What the largest covers, its exit road included: for the camera's limits.
    FloorArea area;
};
CarParks buildCarParks(engine::World& world, glm::vec3 centre);
// What buildCarParks(world, centre) covers.
FloorArea carParksArea(glm::vec3 centre);

// One car park of dimension x dimension cells around centre (the middle of its grid): the cells, the
// exit zone beyond every lane end, the one-way road around the grid, and the road out from its lower
// left corner through the pay zone and the barrier to the despawn zone. Built inside a scene
// builder; an inactive car park sets itself up when it is first shown.
engine::GameObject& buildCarPark(engine::World& world, glm::vec3 centre, int dimension,
                                 const std::string& name, bool active);

// What a car park of that dimension built at centre covers.
FloorArea carParkArea(glm::vec3 centre, int dimension);
