#include "engine/render/camera.hpp"

namespace engine {

float TopDownCamera::pixelsPerUnit() const {
    // A degenerate camera maps one unit to one pixel rather than dividing by zero.
    if (!(viewHeight > 0.0f) || !(screenSize.y > 0.0f)) return 1.0f;
    return screenSize.y / viewHeight;
}

glm::vec2 TopDownCamera::worldToScreen(glm::vec2 worldXZ) const {
    const float ppu = pixelsPerUnit();
    return {screenSize.x * 0.5f + (worldXZ.x - centre.x) * ppu,
            screenSize.y * 0.5f - (worldXZ.y - centre.y) * ppu};
}

glm::vec2 TopDownCamera::screenToWorld(glm::vec2 screen) const {
    const float ppu = pixelsPerUnit();
    return {centre.x + (screen.x - screenSize.x * 0.5f) / ppu,
            centre.y - (screen.y - screenSize.y * 0.5f) / ppu};
}

} // namespace engine
