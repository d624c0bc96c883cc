#pragma once

#include "game/scenes/factory_scenes.hpp"

#include <string>

namespace engine {
class World;
}

// The floor of a challenge map scene ("FChallenge1" to "FChallenge8"): its size and the entrances
// its goal needs; open from the start, with no zones. Empty scene name for a name that is no map.
FactoryFloorPlan challengePlan(const std::string& sceneName);

// Registers the scenes of the challenge maps, each a factory floor of its own.
void registerChallengeScenes(engine::World& world);
