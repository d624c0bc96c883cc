#pragma once

#include "engine/core/object.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine {
class Animator;
class World;
} // namespace engine

// Small helpers shared by the template builders.
namespace tpl {

// Removes its object after a while (effects).
class SelfDestroy : public engine::Component {
public:
    float after = 1.0f;

protected:
    void start() override;
};

// Drawing order: floor, buildings and their moving parts, items, markers, labels.
inline constexpr int kOrderFloor = 0;
inline constexpr int kOrderFloorMarker = 1;
inline constexpr int kOrderBuilding = 10;
inline constexpr int kOrderBuildingTop = 13;
inline constexpr int kOrderItem = 20;
inline constexpr int kOrderHighlight = 39;
inline constexpr int kOrderMarker = 40;

engine::GameObject& child(engine::GameObject& parent, const std::string& name, glm::vec3 local = {0, 0, 0});
// A connection or anchor point: an empty child.
engine::GameObject& point(engine::GameObject& parent, const std::string& name, glm::vec3 local);
// A named part with its picture; active says whether it shows at first.
engine::GameObject& part(engine::GameObject& parent, const std::string& name, const std::string& sprite,
                         glm::vec2 size, int order, bool active);
// A marker child (hidden at first) drawn above everything.
engine::Ref<engine::GameObject> marker(engine::GameObject& parent, const std::string& name,
                                       const std::string& markerSprite, glm::vec3 local, glm::vec2 size);
// The states the station and item sequences cross-fade to.
void addStandardStates(engine::Animator& a);
// An animator with the standard states and a visual of the given kind (see AnimatorVisual::Mode).
template <class Mode> engine::Animator& animated(engine::GameObject& obj, Mode mode);

void registerBuildingTemplates(engine::World& world, std::vector<std::string>& names);
void registerItemTemplates(engine::World& world, std::vector<std::string>& names);
void registerFloorTemplates(engine::World& world, std::vector<std::string>& names);
void registerParkingTemplates(engine::World& world, std::vector<std::string>& names);
// What a finished car needs in a car park: a disabled car controller, its box collider (off until the
// controller's first frame) and its four particle effects.
void addParkingKit(engine::GameObject& car);

} // namespace tpl

#include "engine/anim/animator.hpp"
#include "game/templates/template_visuals.hpp"

template <class Mode> engine::Animator& tpl::animated(engine::GameObject& obj, Mode mode) {
    auto& a = obj.addComponent<engine::Animator>();
    addStandardStates(a);
    auto& v = obj.addComponent<AnimatorVisual>();
    v.mode = mode;
    v.animator = &a;
    return a;
}
