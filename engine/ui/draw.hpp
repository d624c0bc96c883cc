#pragma once

#include <glm/vec2.hpp>

#include <optional>
#include <string_view>

namespace engine {

class Renderer;
class World;
class GameObject;

// Lays out and draws every active root canvas of the world, lowest sorting order first (call it
// after the world pass). Masks clip their children; canvas group alpha multiplies the colours.
void drawUi(Renderer& renderer, World& world);

// The screen centre of a UI object by its path from a canvas root ("HUD/Money/Button", or with the
// canvas's own name first: "Canvas/HUD/Money/Button"). Canvases are searched top first; only
// active objects count. Empty when not found.
std::optional<glm::vec2> locateUi(World& world, std::string_view path);
GameObject* findUi(World& world, std::string_view path);

} // namespace engine
