/*
 * Finds the world's touch camera and casts a ray through a screen point, to tell what lies under a
 * touch.
 */
#include "game/parking/main_camera.hpp"

#include "engine/core/world.hpp"
#include "engine/input/touch_camera_controller.hpp"

namespace parking {

engine::TouchCameraController* mainCamera(engine::World& world) {
    return world.findObjectOfType<engine::TouchCameraController>(true);
}

bool raycastScreen(engine::World& world, glm::vec2 screen, engine::LayerMask layerMask,
                   engine::RaycastHit& hit) {
    engine::TouchCameraController* camera = mainCamera(world);
    // Without a camera this reports no hit and leaves the caller's hit unchanged.
    if (!camera) return false;
    const engine::Ray ray = engine::Physics::screenPointToRay(camera->screenToWorld(screen));
    return engine::Physics::raycast(world, ray, engine::Physics::kRayHeight + 1.0f, layerMask, hit);
}

} // namespace parking
