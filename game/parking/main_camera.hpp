#pragma once

#include "engine/physics/physics.hpp"

#include <glm/vec2.hpp>

namespace engine {
class TouchCameraController;
class World;
} // namespace engine

namespace parking {

// The scene's camera controller, enabled or not; null when the scene has none.
engine::TouchCameraController* mainCamera(engine::World& world);

// The nearest collider under a screen point, from the view's height down to the floor.
bool raycastScreen(engine::World& world, glm::vec2 screen, engine::LayerMask layerMask,
                   engine::RaycastHit& hit);

} // namespace parking
