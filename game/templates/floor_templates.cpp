// Floor pieces: tiles, gates, zone blockers, scrap and coin piles, car parks, labels, effects.
#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/gate_controller.hpp"
#include "game/factory/spawner.hpp"
#include "game/player/player_data.hpp"
#include "game/templates/game_templates.hpp"
#include "game/templates/template_parts.hpp"

using engine::GameObject;

namespace {

using namespace tpl;

// centreY shifts the box so that it can rest on the floor or lie below it: a height of 2 with
// centre 1 spans 0 to 2.
void collider(GameObject& o, glm::vec3 size, float centreY) {
    auto& c = o.addComponent<engine::BoxCollider>();
    c.size = size;
    c.centre = {0, centreY, 0};
}

// A tile: its free-cell marker is the tile's own renderer; the floor picture is the child "Ground".
void buildTile(GameObject& root, const std::string& ground) {
    root.setTag("Floor");
    // Half a unit thick and centred at -0.25, so its top face is level with the floor at y = 0.
    collider(root, {10, 0.5f, 10}, -0.25f);
    auto& marker = root.addComponent<engine::SpriteRenderer>();
    marker.sprite = sprites::floor("Marker");
    marker.size = {10, 10};
    marker.sortingOrder = kOrderFloorMarker;
    // The entrance and exit tiles fetch this component again to change its cellType, so each tile
    // must have it.
    root.addComponent<CellSnapper>();
    // A little larger than the cell, so that neighbouring tiles leave no seam.
    part(root, "Ground", ground, {10.15f, 10.15f}, kOrderFloor, true);
}

} // namespace

namespace tpl {

void registerFloorTemplates(engine::World& world, std::vector<std::string>& names) {
    // Registers and records in one step, so that a template cannot be left out of `names`.
    auto add = [&](const std::string& name, engine::TemplateBuilder b) {
        world.registerTemplate(name, std::move(b));
        names.push_back(name);
    };
    add("Floor Tile", [](GameObject& r) { buildTile(r, sprites::floor("Tile")); });
    // An ordinary tile with another picture and a ChangeFloor component on top.
    add("Floor Tile Locked", [](GameObject& r) {
        buildTile(r, sprites::floor("TileLocked"));
        r.addComponent<ChangeFloor>();
    });
    add("Entrance Tile", [](GameObject& r) {
        buildTile(r, sprites::floor("EntranceTile"));
        // The pointer is used without a check because buildTile has just added the component; the
        // call to it must stay first.
        r.getComponent<CellSnapper>()->cellType = CellSnapper::Entrance;
        r.addComponent<Spawner>();
    });
    add("Exit Tile", [](GameObject& r) {
        // Shares the entrance's picture. The two differ in cellType, and only the entrance gets a
        // Spawner.
        buildTile(r, sprites::floor("EntranceTile"));
        r.getComponent<CellSnapper>()->cellType = CellSnapper::Exit;
    });
    add("Gate", [](GameObject& r) {
        auto& s = r.addComponent<engine::SpriteRenderer>();
        s.sprite = sprites::piece("Gate");
        s.size = {10, 3};
        s.sortingOrder = kOrderBuildingTop + 2;
        auto& a = r.addComponent<engine::Animator>();
        // Both movements last equally long. The state names are strings, so code that plays them
        // has to use the same spelling.
        a.addState("Close", 0.5f);
        a.addState("Open", 0.5f);
        auto& v = r.addComponent<AnimatorVisual>();
        v.mode = AnimatorVisual::Mode::Gate;
        v.openSprite = sprites::piece("GateOpen");
        // The same picture the renderer starts with, so a new gate looks closed.
        v.closedSprite = sprites::piece("Gate");
        auto& g = r.addComponent<GateController>();
        // The controller drives the animator on its own object, which therefore has to be added
        // before this line.
        g.animator = &a;
    });
    add("ZoneLocker", [](GameObject& r) {
        r.setTag("ZoneLocker");
        // One unit smaller than the cell, so it stays clear of the neighbouring cells.
        collider(r, {9, 2, 9}, 1.0f);
        auto& s = r.addComponent<engine::SpriteRenderer>();
        s.sprite = sprites::floor("ZoneLocker");
        s.size = {8, 8};
        s.sortingOrder = kOrderBuilding;
        r.addComponent<ZoneRemover>();
    });
    add("Scrap", [](GameObject& r) {
        // The tag is what sets this object apart: it has a collider and a picture but no component
        // with behaviour of its own.
        r.setTag("Scrap");
        collider(r, {8, 2, 8}, 1.0f);
        auto& s = r.addComponent<engine::SpriteRenderer>();
        s.sprite = sprites::floor("Scrap");
        s.size = {8, 8};
        s.sortingOrder = kOrderBuilding;
    });
    add("CoinsPile", [](GameObject& r) {
        // The tag is written with a space, unlike the template name "CoinsPile"; a search by tag
        // needs this form.
        r.setTag("Coins Pile");
        collider(r, {8, 2, 8}, 1.0f);
        auto& s = r.addComponent<engine::SpriteRenderer>();
        s.sprite = sprites::floor("CoinsPile");
        s.size = {8, 8};
        s.sortingOrder = kOrderBuilding;
        // At the pile's front edge, half of its depth of 8, and raised above its collider.
        auto& tip = child(r, "Tooltip", {0, 3, 4});
        auto& t = tip.addComponent<engine::WorldText>();
        // Taken from the constant, so the label changes along with the reward.
        t.text = std::to_string(FactoryManager::kCoinPileReward);
        t.size = 3.0f;
        t.colour = {250, 205, 40, 255};
        t.sortingOrder = kOrderMarker;
    });
    add("Demolition", [](GameObject& r) {
        auto& s = r.addComponent<engine::SpriteRenderer>();
        s.sprite = sprites::marker("Demolition");
        s.size = {10, 10};
        s.sortingOrder = kOrderMarker;
        // The effect removes itself, so whoever spawns it need not keep track of it.
        r.addComponent<SelfDestroy>().after = 1.0f;
    });
    // Both coins come from one builder in FactoryManager; the flag picks the red one.
    add("Flying Coin", [](GameObject& r) { FactoryManager::BuildFlyingCoin(r, false); });
    add("Flying Coin Red", [](GameObject& r) { FactoryManager::BuildFlyingCoin(r, true); });
    add("Pointer", [](GameObject& r) {
        r.setTag("Pointer");
        auto& s = r.addComponent<engine::SpriteRenderer>();
        s.sprite = sprites::floor("Pointer");
        s.size = {5, 5};
        s.sortingOrder = kOrderMarker;
    });
    add("Logo", [](GameObject& r) {
        r.setTag("Logo");
        // The same picture twice: 8 units wide behind and 6 in front. The higher sorting order
        // keeps the smaller one visible on top.
        part(r, "Logo Back", sprites::floor("Logo"), {8, 8}, kOrderBuilding, true);
        part(r, "Logo", sprites::floor("Logo"), {6, 6}, kOrderBuilding + 1, true);
    });
}

} // namespace tpl
