/*
 * Draws the sprites and texts that stand in the world, seen from above. drawWorld() gathers the
 * visuals, sorts them from bottom to top and calls draw() on each. The draw() methods turn world
 * positions and sizes into pixels through the camera and skip what cannot reach the screen.
 */
#include "engine/render/world_visuals.hpp"

#include "engine/core/world.hpp"
#include "engine/math/angles.hpp"
#include "engine/render/renderer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Whether a box of the given half diagonal around centre can touch the screen.
bool onScreen(glm::vec2 centre, float radius, const TopDownCamera& camera) {
    return centre.x + radius >= 0 && centre.y + radius >= 0 && centre.x - radius <= camera.screenSize.x &&
           centre.y - radius <= camera.screenSize.y;
}

} // namespace

void SpriteRenderer::draw(Renderer& renderer, const TopDownCamera& camera) {
    if (!visible || sprite.empty() || tint.a == 0) return;
    const Transform& t = transform();
    const glm::vec3 centre = t.transformPoint(glm::vec3(offset.x, 0.0f, offset.y));
    // A negative scale would give a negative size; with the absolute value the picture keeps its
    // size and is not mirrored.
    const glm::vec3 scale = glm::abs(t.lossyScale());
    const float ppu = camera.pixelsPerUnit();
    const glm::vec2 pixels{size.x * scale.x * ppu, size.y * scale.z * ppu};
    const glm::vec2 screen = camera.worldToScreen(centre);
    // Half the diagonal reaches the corners at any yaw: 30 by 40 pixels gives a radius of 25.
    if (!onScreen(screen, 0.5f * std::hypot(pixels.x, pixels.y), camera)) return;
    // Yaw turns +Z toward +X, which on screen is clockwise, as is the renderer's angle.
    renderer.drawSprite(sprite, screen, pixels, yawOf(t.rotation()), tint);
}

void WorldText::draw(Renderer& renderer, const TopDownCamera& camera) {
    if (text.empty() || colour.a == 0) return;
    const float pixelSize = size * camera.pixelsPerUnit();
    // Written as a negation so that a NaN size returns here too.
    if (!(pixelSize >= 1.0f)) return;
    const glm::vec2 screen = camera.worldToScreen(transform().position());
    // The byte count is at least the number of characters, so the radius is a generous guess:
    // "abc" at 20 pixels gets 60.
    if (!onScreen(screen, pixelSize * static_cast<float>(text.size()), camera)) return;
    renderer.drawText(text, pixelSize, colour, screen, {HAlign::Center, VAlign::Middle});
}

void drawWorld(Renderer& renderer, const TopDownCamera& camera, World& world) {
    struct Item {
        WorldVisual* visual;
        float height;
    };
    std::vector<Item> items;
    for (WorldVisual* v : world.findObjectsOfType<WorldVisual>()) {
        const float y = v->transform().position().y;
        // NaN compares false with everything and would break the ordering the sort relies on, so
        // such a visual counts as height 0.
        items.push_back({v, std::isfinite(y) ? y : 0.0f});
    }
    // findObjectsOfType lists in creation order; the stable sort keeps it among equals.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.visual->sortingOrder != b.visual->sortingOrder)
            return a.visual->sortingOrder < b.visual->sortingOrder;
        return a.height < b.height;
    });
    for (const Item& item : items) {
        WorldVisual* v = item.visual;
        World::guarded("draw", &v->gameObject(), [&] { v->draw(renderer, camera); });
    }
}

} // namespace engine
