#pragma once

namespace engine {
class World;
}

namespace app {

// A small scene that proves the loop, the renderer and the script runner until the game's scenes exist.
inline constexpr const char* kDemoScene = "Demo";
void registerDemoScene(engine::World& world);

} // namespace app
