#pragma once

#include "engine/render/camera.hpp"

#include <glm/vec2.hpp>

#include <optional>
#include <string>

namespace engine {
class Renderer;
class World;
} // namespace engine

namespace app {

// The view the floor is drawn with on a screen of that size: the scene's touch camera, also while
// its gestures are switched off.
engine::TopDownCamera sceneCamera(engine::World& world, glm::vec2 screen);

// Draws one frame of the world as the player sees it: the floor from the scene camera, then the UI.
void drawFrame(engine::Renderer& renderer, engine::World& world);

// Screen point of an object given by its path ("Root/child/child"): a UI object's centre, else a
// world object's position through the scene camera.
std::optional<glm::vec2> locateObject(engine::World& world, const std::string& path);

} // namespace app
