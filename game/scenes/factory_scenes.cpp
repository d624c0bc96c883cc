#include "game/scenes/factory_scenes.hpp"

#include "game/gui/gui_templates.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/core/global.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/spawner.hpp"
#include "game/player/player_data.hpp"
#include "game/templates/game_templates.hpp"

#include <glm/vec3.hpp>

namespace {

using engine::GameObject;
using glm::vec3;

constexpr float kCell = CellSnapper::kCellSize;

// A locked zone: a rectangle of tiles (inclusive tile indices) and its blocker.
struct Zone {
    int id;
    int col0, col1, row0, row1;
};

// The open floor is the lower-left block; three zones open the rest. Zone 3 leaves the first
// column free, where the exit stands.
const Zone kZones[] = {
    {1, 6, 9, 0, 3},
    {2, 6, 9, 4, 9},
    {3, 1, 9, 10, 12},
};

int zoneOf(int col, int row) {
    for (const Zone& z : kZones)
        if (col >= z.col0 && col <= z.col1 && row >= z.row0 && row <= z.row1) return z.id;
    return 0;
}

GameObject& place(engine::World& world, const std::string& templ, vec3 at, float yaw = 0.0f,
                  const std::string& name = "") {
    GameObject& o = world.instantiate(templ);
    o.transform().setPosition(at);
    o.transform().setEulerAngles({0.0f, yaw, 0.0f});
    if (!name.empty()) o.setName(name);
    return o;
}

struct EntranceSpec {
    int id;
    Spawner::ItemType type;
    int column;
};

} // namespace

FactoryFloorPlan factoryPlan(const std::string& sceneName) {
    FactoryFloorPlan plan;
    plan.sceneName = sceneName;
    if (sceneName == "Factory3") {
        // The second factory is a little wider.
        plan.columns = 11;
        plan.firstColumnX = -55.0f;
    }
    return plan;
}

void buildFactoryScene(engine::World& world, const FactoryFloorPlan& plan) {
    auto colX = [&](int c) { return plan.firstColumnX + kCell * static_cast<float>(c); };
    auto rowZ = [&](int r) { return plan.firstRowZ + kCell * static_cast<float>(r); };
    // Zones are laid out from the right edge, whatever the width.
    int shift = plan.columns - 10;

    // Floor tiles on the 10-unit grid; locked-zone tiles carry their zone.
    for (int c = 0; c < plan.columns; ++c)
        for (int r = 0; r < plan.rows; ++r) {
            int zone = zoneOf(c - shift, r);
            if (c < shift) zone = 0;
            GameObject& tile = place(world, zone ? "Floor Tile Locked" : "Floor Tile", {colX(c), 0, rowZ(r)});
            tile.setName("Tile " + std::to_string(c) + "," + std::to_string(r));
            if (zone)
                if (auto* f = tile.getComponent<ChangeFloor>()) f->zoneID = zone;
        }
    for (const Zone& z : kZones) {
        float cx = (colX(z.col0 + shift) + colX(z.col1 + shift)) / 2.0f;
        float cz = (rowZ(z.row0) + rowZ(z.row1)) / 2.0f;
        GameObject& blocker =
            place(world, "ZoneLocker", {cx, 0, cz}, 0, "ZoneLocker " + std::to_string(z.id));
        if (auto* zr = blocker.getComponent<ZoneRemover>()) {
            zr->zoneID = z.id;
            zr->NumberOfTiles = (z.col1 - z.col0 + 1) * (z.row1 - z.row0 + 1);
        }
    }

    // Entrances below the first row: metal bricks, threads, plastic. Each tile has its spawner and
    // a gate at its outer edge; the entrance building faces into the floor.
    const EntranceSpec entrances[] = {{1, Spawner::ItemType::metalBrick, 0},
                                      {2, Spawner::ItemType::threads, 2},
                                      {3, Spawner::ItemType::plastic, 4}};
    float entranceZ = plan.firstRowZ - kCell;
    for (const EntranceSpec& e : entrances) {
        vec3 at{colX(e.column), 0, entranceZ};
        GameObject& tile = place(world, "Entrance Tile", at, 0, "EntranceTile " + std::to_string(e.id));
        if (auto* cell = tile.getComponent<CellSnapper>()) {
            cell->workingRotation = 0;
            cell->workingRotation2 = 0;
        }
        if (auto* sp = tile.getComponent<Spawner>()) sp->itemType = e.type;
        place(world, "Gate", at + vec3(0, 0, -kCell / 2.0f), 0, "Gate " + std::to_string(e.id));
        place(world, "Entrance " + std::to_string(e.id), at, 0);
    }

    // The exit above the first column, with its gate, and the car parks beside it.
    vec3 exitAt{colX(0), 0, rowZ(plan.rows - 3)};
    place(world, "Exit Tile", exitAt, 0, "ExitTile");
    place(world, "Gate", exitAt + vec3(0, 0, kCell / 2.0f), 0, "Exit Gate");
    place(world, "Exit", exitAt, 0, "Exit");
    GameObject* parks[3];
    for (int i = 0; i < 3; ++i)
        parks[i] = &place(world, "Parking", exitAt + vec3(-25.0f, 0, 20.0f * static_cast<float>(i - 1)), 0,
                          "parking" + std::to_string(i + 1));

    // Tutorial markers and the pointer.
    auto& tutorialObj = world.createObject("TutorialGameplayController");
    auto& tutorial = tutorialObj.addComponent<TutorialGameplayController>();
    for (int i = 0; i < 10; ++i) {
        GameObject& m = place(world, "Pointer", {colX(0), 0, rowZ(i)}, 0, "Step " + std::to_string(i));
        m.setTag("Untagged");
        m.setActive(false);
        tutorial.steps.emplace_back(&m);
    }
    // The tutorial pointer shows when a tutorial step asks for it.
    place(world, "Pointer", {colX(1), 0, rowZ(2)}, 0, "Pointer").setActive(false);
    place(world, "Logo", {colX(plan.columns - 1) + 15.0f, 0, plan.firstRowZ - kCell}, 0, "Logo Holder");

    // The camera over the open floor.
    auto& cam = world.createObject("Main Camera");
    auto& controller = cam.addComponent<engine::TouchCameraController>();
    float midX = (colX(0) + colX(plan.columns - 1)) / 2.0f;
    float midZ = (rowZ(0) + rowZ(plan.rows - 1)) / 2.0f;
    controller.setLimits({colX(0) - 20, rowZ(0) - 30},
                         {colX(plan.columns - 1) + 20, rowZ(plan.rows - 1) + 30}, 30.0f, 260.0f);
    // Start with the whole width of the floor in view on a portrait screen.
    controller.setCentre({midX, midZ});
    controller.setViewHeight((colX(plan.columns - 1) - colX(0) + 2 * kCell) * 16.0f / 9.0f);
    if (G::O) G::O->camera = cam.ref();

    // The floor controller comes last: it collects the tiles and the camera when it is created.
    auto& fmObj = world.createObject("FactoryManager");
    auto& fm = fmObj.addComponent<FactoryManager>();
    fm.parking1 = parks[0]->ref();
    fm.parking2 = parks[1]->ref();
    fm.parking3 = parks[2]->ref();
    // The line a new factory starts with: up the first column, through a body press, to the exit.
    for (int r = 0; r < plan.rows - 3; ++r) {
        std::string t = r == 2 ? "WorkShops/Workshop_body_press" : "Conveyor";
        fm.defaultLine.push_back({t, {colX(0), 0, rowZ(r)}, 0.0f});
    }
    // The HUD and the popup manager of this floor.
    GameObject& ui = addFactoryUi(world);
    fm.mainGUI = ui.getComponentInChildren<MainGUI>(true);
    fm.popupGUI = ui.getComponentInChildren<PopupGUI>(true);
}

void registerFactoryScenes(engine::World& world) {
    registerGameTemplates(world);
    for (const char* name : {"Factory2", "Factory3"}) {
        std::string scene = name;
        world.scenes().registerScene(
            scene, [&world, scene](engine::Scene&) { buildFactoryScene(world, factoryPlan(scene)); });
    }
}
