#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

// The floor seen from above: world X to the right, world Z up the screen.
struct TopDownCamera {
    glm::vec2 centre{0.0f, 0.0f}; // world (x, z) at the middle of the screen
    float viewHeight = 100.0f;    // world units from the top to the bottom of the screen
    glm::vec2 screenSize{1080.0f, 1920.0f};

    float pixelsPerUnit() const;
    glm::vec2 worldToScreen(glm::vec2 worldXZ) const;
    glm::vec2 worldToScreen(const glm::vec3& world) const {
        return worldToScreen(glm::vec2(world.x, world.z));
    }
    // Returns world (x, z).
    glm::vec2 screenToWorld(glm::vec2 screen) const;
};

} // namespace engine
