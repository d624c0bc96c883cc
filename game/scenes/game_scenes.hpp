#pragma once

#include <string>

namespace engine {
class World;
}

// The scene the program starts with.
inline constexpr const char* kLaunchScene = "Launch";

// What the program's options set in the game.
struct GameSetup {
    // The backend's base address, ending in "/"; empty: the game plays offline and sends nothing.
    std::string backendHost;
};

// Registers every scene of the game by name.
void registerGameScenes(engine::World& world, GameSetup setup = {});
