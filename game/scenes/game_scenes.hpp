#pragma once

namespace engine {
class World;
}

// The scene the program starts with.
inline constexpr const char* kLaunchScene = "Launch";

// Registers every scene of the game by name.
void registerGameScenes(engine::World& world);
