#pragma once

namespace engine {
class World;
}

namespace app {

// A small scene that proves the loop, the renderer and the script runner; it stands in for the two
// factory floors until they are built.
void registerDemoScene(engine::World& world);

} // namespace app
