#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

// Registers every template of the floor: the 27 building kinds (with the names the design data and
// the layout use), the items and their parts, the floor pieces, markers and labels.
void registerGameTemplates(engine::World& world);

// The yaw a building kind's template is created with: down the floor, the way the default line runs,
// so that a bought building fits that line unturned. The layout and the floor's rules set their own.
inline constexpr float kBuildingTemplateYaw = 180.0f;

// The template of a building kind (BeltHandler.BeltType 0..26); "" for an unknown kind.
std::string buildingTemplateName(int beltType);

// The names of every template the last registerGameTemplates call added.
std::vector<std::string> gameTemplateNames();

// Sprite paths of the parts and markers, under data/sprites.
namespace sprites {
inline const std::string kRoot = "WorkShops/";
std::string piece(const std::string& name);
std::string station(const std::string& leaf);
std::string item(const std::string& part);
std::string marker(const std::string& name);
std::string floor(const std::string& name);
std::string parking(const std::string& name);
} // namespace sprites
