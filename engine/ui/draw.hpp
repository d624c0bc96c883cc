#pragma once

#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Renderer;
class World;
class GameObject;
class Text;

// Lays out and draws every active root canvas of the world, lowest sorting order first (call it
// after the world pass). Masks clip their children; canvas group alpha multiplies the colours.
void drawUi(Renderer& renderer, World& world);

// The screen centre of a UI object by its path from a canvas root ("HUD/Money/Button", or with the
// canvas's own name first: "Canvas/HUD/Money/Button"). Canvases are searched top first; only
// active objects count. Empty when not found.
std::optional<glm::vec2> locateUi(World& world, std::string_view path);
GameObject* findUi(World& world, std::string_view path);
// The object's path from its root canvas, the canvas's own name first, as findUi takes it.
std::string uiPath(const GameObject& object);

// The labels a player sees at and under root, in drawing order: active and enabled, with text in a
// colour that shows, not faded out by canvas groups and not wholly clipped away by the masks above
// or the screen's edges.
std::vector<Text*> visibleTexts(GameObject& root);

} // namespace engine
