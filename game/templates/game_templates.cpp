/*
 * Builds and registers the floor's templates from small shared helpers: sprite paths, child
 * objects, pictures, hidden markers and a common set of animator states. registerGameTemplates
 * hands the paint function to BeltItem, then passes one list of names through the four register
 * functions and stores it for gameTemplateNames. Paint reaches a part as a texture string, which
 * becomes either a new sprite or a tint. The stored list is shared by the whole process, so a
 * later registration replaces it, whichever world it was for.
 */
#include "game/templates/game_templates.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/factory/belt_item.hpp"
#include "game/templates/template_parts.hpp"

#include <cctype>
#include <set>

namespace sprites {
std::string piece(const std::string& name) {
    return kRoot + name;
}
std::string station(const std::string& leaf) {
    return kRoot + "Stations/" + leaf;
}
std::string item(const std::string& part) {
    return kRoot + "Items/" + part;
}
std::string marker(const std::string& name) {
    return kRoot + "Markers/" + name;
}
std::string floor(const std::string& name) {
    return kRoot + "Floor/" + name;
}
std::string parking(const std::string& name) {
    return kRoot + "Parking/" + name;
}
} // namespace sprites

namespace tpl {

void SelfDestroy::start() {
    // The delay is read here, so a builder has to set it before the object starts.
    world().destroy(gameObject(), after);
}

engine::GameObject& child(engine::GameObject& parent, const std::string& name, glm::vec3 local) {
    auto& o = parent.world().createObject(name, &parent);
    o.transform().localPosition = local;
    return o;
}

engine::GameObject& point(engine::GameObject& parent, const std::string& name, glm::vec3 local) {
    return child(parent, name, local);
}

engine::GameObject& part(engine::GameObject& parent, const std::string& name, const std::string& sprite,
                         glm::vec2 size, int order, bool active) {
    auto& o = child(parent, name);
    auto& s = o.addComponent<engine::SpriteRenderer>();
    s.sprite = sprite;
    s.size = size;
    s.sortingOrder = order;
    o.setActive(active);
    return o;
}

engine::Ref<engine::GameObject> marker(engine::GameObject& parent, const std::string& name,
                                       const std::string& markerSprite, glm::vec3 local, glm::vec2 size) {
    auto& o = part(parent, name, sprites::marker(markerSprite), size, kOrderMarker, false);
    // part() leaves the child at its parent's origin, so the marker's place is set afterwards.
    o.transform().localPosition = local;
    return o.ref();
}

void addStandardStates(engine::Animator& a) {
    a.addState("Default", 1.0f, true);
    a.addState("ComeIn", 0.5f);
    a.addExitTransition("ComeIn", "Default");
    for (const char* s :
         {"Start", "End", "Process", "SidewallAni", "Open", "Close", "Bonnet Start", "Bonnet End",
          "Boot Start", "Boot End", "Door Front Start", "Door Front End", "Door Rear Start", "Door Rear End",
          "LeftDoor-Start", "LeftDoor-End", "RightDoor-Start", "RightDoor-End"})
        a.addState(s, 1.0f);
    a.addState("Lift Up", 3.4f / 2.0f);
    a.addState("Lift Down", 3.4f / 2.0f);
}

} // namespace tpl

namespace {
std::vector<std::string>& registeredNames() {
    // Created on the first call, so it does not depend on the order in which static objects are
    // initialised.
    static std::vector<std::string> names;
    return names;
}
} // namespace

namespace {

// Paint textures are named "<model>/<colour>" or just the colour: the part takes the colour as its
// tint. Shadows and other pictures are sprite paths.
engine::Rgba paintColour(const std::string& name) {
    static const std::pair<const char*, engine::Rgba> kColours[] = {
        {"white", {240, 240, 240, 255}},  {"red", {214, 60, 47, 255}},     {"blue", {52, 110, 200, 255}},
        {"black", {58, 60, 66, 255}},     {"yellow", {240, 196, 25, 255}}, {"green", {58, 160, 90, 255}},
        {"silver", {190, 196, 204, 255}}, {"orange", {255, 138, 0, 255}},  {"grey", {130, 136, 144, 255}},
    };
    // The design data spells colours capitalised ("Red"), as its textures are named.
    std::string lower = name;
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (auto& [n, c] : kColours)
        if (lower == n) return c;
    // A painting station without a colour yet leaves the part unpainted; a name we do not know is a
    // content error worth seeing once per name.
    if (!name.empty()) {
        // insert reports false for a name already in the set, so repainting does not fill the log.
        // The original spelling is the key: "Pink" and "pink" would each warn once.
        static std::set<std::string> warned;
        if (warned.insert(name).second)
            engine::logWarning("Unknown paint colour '{}': drawn unpainted", name);
    }
    // Full white is the neutral tint, distinct from the slightly darker 240 of the "white" paint.
    return engine::colors::kWhite;
}

void applyTexture(engine::GameObject& part, const std::string& texture) {
    auto* s = part.getComponent<engine::SpriteRenderer>();
    if (!s) return;
    // Matches only at the start of the string. It has to come before the split at the slash, or
    // "WorkShops/Items/shadow" would be looked up as a colour named "shadow". The tint stays as it
    // was, and wheels can still change their sprite this way.
    if (texture.rfind(sprites::kRoot, 0) == 0) {
        s->sprite = texture;
        return;
    }
    // Wheels keep their rubber.
    if (part.name().rfind("wheel-", 0) == 0) return;
    // "Sedan/Red" gives "Red"; a name without a slash is used whole.
    std::size_t slash = texture.rfind('/');
    s->tint = paintColour(slash == std::string::npos ? texture : texture.substr(slash + 1));
}

} // namespace

void registerGameTemplates(engine::World& world) {
    BeltItem::applyTexture = applyTexture;
    std::vector<std::string> names;
    tpl::registerBuildingTemplates(world, names);
    tpl::registerItemTemplates(world, names);
    tpl::registerFloorTemplates(world, names);
    tpl::registerParkingTemplates(world, names);
    registeredNames() = std::move(names);
}

// Returns a copy, which is empty until registerGameTemplates has run.
std::vector<std::string> gameTemplateNames() {
    return registeredNames();
}
