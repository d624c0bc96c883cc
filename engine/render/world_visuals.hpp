#pragma once

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/types.hpp"

#include <glm/vec2.hpp>

#include <string>

namespace engine {

class Renderer;
class World;

// A component the world pass draws. Lower sortingOrder draws first (below); ties go by world
// height (Y), then by creation order.
class WorldVisual : public Component {
public:
    int sortingOrder = 0;

    virtual void draw(Renderer& renderer, const TopDownCamera& camera) = 0;
};

// A top-view picture at the object's position, turned by its yaw (a picture's top is the object's
// forward, +Z). Parts that come and go are child objects with their own SpriteRenderer.
class SpriteRenderer : public WorldVisual {
public:
    std::string sprite;           // picture path, e.g. "WorkShops/Upgrade/MetalBrick"
    glm::vec2 size{10.0f, 10.0f}; // world units: width along the object's X, length along its Z
    glm::vec2 offset{0.0f, 0.0f}; // local (x, z) of the picture's centre
    Rgba tint = colors::kWhite;
    bool visible = true;

    void draw(Renderer& renderer, const TopDownCamera& camera) override;
};

// Upright text centred on the object; size is the font size in world units.
class WorldText : public WorldVisual {
public:
    std::string text;
    float size = 2.0f;
    Rgba colour = colors::kWhite;

    void draw(Renderer& renderer, const TopDownCamera& camera) override;
};

// Draws every active, enabled WorldVisual of the world's loaded scenes.
void drawWorld(Renderer& renderer, const TopDownCamera& camera, World& world);

} // namespace engine
