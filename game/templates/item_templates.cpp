// Items: the raw parts, the car models built up part by part, seats and consoles.
#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/factory/belt_item.hpp"
#include "game/templates/game_templates.hpp"
#include "game/templates/template_parts.hpp"

using engine::GameObject;

namespace {

using namespace tpl;

// carModel gives this size to each part in its table, scaling only the shell, so the pictures
// stack on one footprint.
constexpr glm::vec2 kCarSize{6.0f, 9.0f};

// The item's own animator ("Open"/"Close" of the doors) and its problem markers.
BeltItem& itemBase(GameObject& root, int stage) {
    auto& item = root.addComponent<BeltItem>();
    item.stage = stage;
    item.shadow = sprites::item("shadow");
    item.shadowChassis1 = sprites::item("shadowChassis1");
    item.shadowChassis23 = sprites::item("shadowChassis23");
    auto& a = root.addComponent<engine::Animator>();
    addStandardStates(a);
    item.engineRed = marker(root, "engineRed", "Problem", {2, 3, 3}, {2.5f, 2.5f});
    item.engineOrange = marker(root, "engineOrange", "Problem", {2, 3, 3}, {2.5f, 2.5f});
    item.suspensionRed = marker(root, "suspensionRed", "Problem", {-2, 3, -3}, {2.5f, 2.5f});
    item.suspensionOrange = marker(root, "suspensionOrange", "Problem", {-2, 3, -3}, {2.5f, 2.5f});
    // The four markers share one picture and are told apart by tint. The colour comes from the
    // child's name, case-sensitively: "engineRed" contains "Red", and a name without it turns
    // orange.
    for (auto* m : {&item.engineRed, &item.engineOrange, &item.suspensionRed, &item.suspensionOrange}) {
        bool red = (*m)->name().find("Red") != std::string::npos;
        if (auto* s = (*m)->getComponent<engine::SpriteRenderer>())
            s->tint = red ? engine::Rgba{214, 60, 47, 255} : engine::Rgba{255, 138, 0, 255};
    }
    return item;
}

// Adds the part to carParts in call order. The layer is an offset from kOrderItem: the doors'
// layer 8 gives 28, still below the highlight at 39 and the markers at 40. The name matters beyond
// lookup, since painting skips parts that start with "wheel-".
void addPart(GameObject& root, BeltItem& item, const std::string& name, const std::string& sprite, int layer,
             bool active, glm::vec2 size = kCarSize) {
    item.carParts.emplace_back(&part(root, name, sprites::item(sprite), size, kOrderItem + layer, active));
}

// A raw part: one picture and a shadow.
void rawItem(GameObject& root, int stage, const std::string& sprite, glm::vec2 size) {
    // The shadow is a tenth larger than the model, so that its edge shows around it: a 5 by 4
    // brick gets a 5.5 by 4.4 shadow.
    auto& item = itemBase(root, stage);
    addPart(root, item, "shadow", "shadow", 0, true, size * 1.1f);
    addPart(root, item, "model", sprite, 1, true, size);
}

// Every part a car can show; the stations switch them on as the car is built.
// The body models differ in their outline: scale of the body shell against the hatchback.
struct BodyShape {
    const char* name;
    glm::vec2 scale;
};
// The factors multiply kCarSize: the Sedan's shell becomes 6 by 10.08 and the Coupe's 5.7 by 8.64.
constexpr BodyShape kBodies[] = {
    {"Hatchback", {1.0f, 1.0f}},
    {"Sedan", {1.0f, 1.12f}},
    {"Suv", {1.1f, 1.08f}},
    {"Coupe", {0.95f, 0.96f}},
};

// Creates each part up front, most of them inactive, so that building the car later is a matter of
// switching children on. bodyVisible affects the underbody alone; shellScale sets the size of the
// outer parts.
void carModel(GameObject& root, bool bodyVisible, glm::vec2 shellScale = {1.0f, 1.0f}) {
    auto& item = itemBase(root, 0);
    struct P {
        const char* name;
        const char* sprite;
        int layer;
    };
    // Name and sprite differ only for the three Suspension entries, which reuse the chassis
    // picture. "undebody" is compared by this exact spelling below, so a change here has to be
    // made there too.
    const P parts[] = {
        {"shadow", "shadow", 0},
        {"chassis", "chassis", 1},
        {"undebody", "undebody", 2},
        {"spring-FL", "spring-FL", 3},
        {"spring-FR", "spring-FR", 3},
        {"spring-RL", "spring-RL", 3},
        {"spring-RR", "spring-RR", 3},
        {"wheel-FL", "wheel-FL", 3},
        {"wheel-FR", "wheel-FR", 3},
        {"wheel-RL", "wheel-RL", 3},
        {"wheel-RR", "wheel-RR", 3},
        {"Engine1", "Engine1", 4},
        {"Engine2", "Engine2", 4},
        {"Engine3", "Engine3", 4},
        {"Seat1", "Seat1", 4},
        {"Seat2", "Seat2", 4},
        {"Console", "Console", 4},
        {"body-L", "body-L", 5},
        {"body-R", "body-R", 5},
        {"body", "body", 6},
        {"glass", "glass", 7},
        {"bonnet", "bonnet", 7},
        {"boot", "boot", 7},
        {"door-FL", "door-FL", 8},
        {"door-FR", "door-FR", 8},
        {"door-RL", "door-RL", 8},
        {"door-RR", "door-RR", 8},
        // The chassis by the suspension's name (Car_suspension.pic), the engines as they leave the press.
        {"Suspension_1", "chassis", 1},
        {"Suspension_2", "chassis", 1},
        {"Suspension_3", "chassis", 1},
        {"Engine1Solo", "Engine1Solo", 4},
        {"Engine2Solo", "Engine2Solo", 4},
        {"Engine3Solo", "Engine3Solo", 4},
    };
    for (const P& p : parts) {
        const std::string n = p.name;
        bool on = n == "shadow" || (bodyVisible && n == "undebody");
        // The "body" prefix also takes in body-L and body-R. Parts outside the shell keep
        // kCarSize, so a Sedan's doors are stretched to 10.08 while its wheels stay at 9.
        bool shell = n.rfind("body", 0) == 0 || n == "glass" || n == "bonnet" || n == "boot" ||
                     n.rfind("door-", 0) == 0 || n == "undebody";
        addPart(root, item, p.name, p.sprite, p.layer, on, shell ? kCarSize * shellScale : kCarSize);
    }
    // The squeezed engine of the engine press.
    auto& pivot = part(root, "Pivoted", sprites::item("Engine1Solo"), {5, 5}, kOrderItem + 4, false);
    // This picture is made with part() rather than addPart(), so it is not among carParts and is
    // reached through this reference.
    item.pivotedVersion = &pivot;
    // The kit's puffs are drawn at kOrderItem + 9, just above the doors, and its wheel effects at
    // kOrderItem - 1, just below the shadow. Raw items do not get the kit.
    addParkingKit(root);
}

} // namespace

namespace tpl {

void registerItemTemplates(engine::World& world, std::vector<std::string>& names) {
    // Registering and recording the name in one step keeps the list in line with what was
    // registered, in the same order.
    auto add = [&](const std::string& name, engine::TemplateBuilder b) {
        world.registerTemplate(name, std::move(b));
        names.push_back(name);
    };
    // The number passed to rawItem is the item's stage. The brick uses 0, as the car models do.
    add("MetalBrick", [](GameObject& r) { rawItem(r, 0, "MetalBrick", {5, 4}); });
    add("threads", [](GameObject& r) { rawItem(r, 101, "Threads", {4.5f, 4.5f}); });
    add("Pounch", [](GameObject& r) { rawItem(r, 103, "Pounch", {4.5f, 4.5f}); });
    // "Seat" and "Seat1" build the same thing, stage 102 with the same picture, under two template
    // names.
    add("Seat", [](GameObject& r) { rawItem(r, 102, "Seat", {4.5f, 4.5f}); });
    // The seat that seat manufacturing makes.
    add("Seat1", [](GameObject& r) { rawItem(r, 102, "Seat", {4.5f, 4.5f}); });
    add("Console", [](GameObject& r) { rawItem(r, 104, "ConsoleSolo", {5, 3}); });
    // Names here differ by case: "hatchback" starts with only its shadow showing, while
    // "Hatchback" from the table below has the same size but also shows its underbody.
    add("hatchback", [](GameObject& r) { carModel(r, false); });
    // The body models by car_body.pic.
    for (const BodyShape& b : kBodies) {
        // Copied and then captured by value, because the builder can run after this loop's locals
        // are gone.
        glm::vec2 scale = b.scale;
        add(b.name, [scale](GameObject& r) { carModel(r, true, scale); });
    }
}

} // namespace tpl
