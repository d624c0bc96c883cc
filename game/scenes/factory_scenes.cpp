#include "game/scenes/factory_scenes.hpp"

#include "game/gui/gui_templates.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/tutorial_controller.hpp"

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
#include "game/scenes/car_park.hpp"
#include "game/services/install_referrer_tracker.hpp"
#include "game/templates/game_templates.hpp"

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace {

using engine::GameObject;
using glm::vec3;

constexpr float kCell = CellSnapper::kCellSize;
// Between the floor's edge and the car parks' road.
constexpr float kCarParkGap = 3.0f;

// A locked zone: a rectangle of tiles (inclusive tile indices) and its blocker.
struct Zone {
    int id;
    int col0, col1, row0, row1;
};

// The open floor is the six columns on the left, where the default line runs down the first
// column; the three zones open the eight on the right, bottom to top. With them open the floor holds
// a line of every station kind. The columns count from the left of the first factory's floor.
const int kZonedColumns = FactoryFloorPlan{}.columns;
const Zone kZones[] = {
    {1, 6, 13, 0, 4},
    {2, 6, 13, 5, 8},
    {3, 6, 13, 9, 12},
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

} // namespace

FactoryFloorPlan factoryPlan(const std::string& sceneName) {
    FactoryFloorPlan plan;
    plan.sceneName = sceneName;
    if (sceneName == "Factory3") {
        // The second factory is a little wider, to the right: the default line and the exit stay.
        plan.columns = 15;
    }
    return plan;
}

void buildFactoryScene(engine::World& world, const FactoryFloorPlan& plan) {
    auto colX = [&](int c) { return plan.firstColumnX + kCell * static_cast<float>(c); };
    auto rowZ = [&](int r) { return plan.firstRowZ + kCell * static_cast<float>(r); };
    // Zones are laid out from the right edge, whatever the width.
    int shift = plan.columns - kZonedColumns;
    auto zoneAt = [&](int c, int r) { return plan.lockedZones && c >= shift ? zoneOf(c - shift, r) : 0; };

    // Floor tiles on the 10-unit grid; locked-zone tiles carry their zone.
    for (int c = 0; c < plan.columns; ++c)
        for (int r = 0; r < plan.rows; ++r) {
            const int zone = zoneAt(c, r);
            GameObject& tile = place(world, zone ? "Floor Tile Locked" : "Floor Tile", {colX(c), 0, rowZ(r)});
            tile.setName("Tile " + std::to_string(c) + "," + std::to_string(r));
            if (zone)
                if (auto* f = tile.getComponent<ChangeFloor>()) f->zoneID = zone;
        }
    for (const Zone& z : kZones) {
        if (!plan.lockedZones) break;
        float cx = (colX(z.col0 + shift) + colX(z.col1 + shift)) / 2.0f;
        float cz = (rowZ(z.row0) + rowZ(z.row1)) / 2.0f;
        GameObject& blocker =
            place(world, "ZoneLocker", {cx, 0, cz}, 0, "ZoneLocker " + std::to_string(z.id));
        if (auto* zr = blocker.getComponent<ZoneRemover>()) {
            zr->zoneID = z.id;
            zr->NumberOfTiles = (z.col1 - z.col0 + 1) * (z.row1 - z.row0 + 1);
        }
    }

    // Entrances: each tile has its spawner and a gate at its outer edge; the entrance building faces
    // into the floor.
    constexpr float kDown = 180.0f;
    constexpr float kLeft = 270.0f;
    float entranceZ = rowZ(plan.rows - 1) + kCell;
    float entranceX = colX(plan.columns - 1) + kCell;
    for (const FloorEntrance& e : plan.entrances) {
        vec3 at = e.onTop ? vec3{colX(e.index), 0, entranceZ} : vec3{entranceX, 0, rowZ(e.index)};
        float flow = e.onTop ? kDown : kLeft;
        GameObject& tile = place(world, "Entrance Tile", at, 0, "EntranceTile " + std::to_string(e.id));
        if (auto* cell = tile.getComponent<CellSnapper>()) {
            cell->workingRotation = static_cast<int>(flow);
            cell->workingRotation2 = static_cast<int>(flow);
        }
        if (auto* sp = tile.getComponent<Spawner>()) sp->itemType = e.type;
        if (e.onTop)
            place(world, "Gate", at + vec3(0, 0, kCell / 2.0f), 0, "Gate " + std::to_string(e.id));
        else
            place(world, "Gate", at + vec3(kCell / 2.0f, 0, 0), 90.0f, "Gate " + std::to_string(e.id));
        place(world, "Entrance " + std::to_string(e.id), at, flow);
    }

    // The exit left of the first row, fed by the turn platform at the foot of the first column and
    // flowing out to the left; its gate and the car parks beyond it.
    vec3 exitAt{colX(0) - kCell, 0, rowZ(0)};
    place(world, "Exit Tile", exitAt, 0, "ExitTile");
    place(world, "Gate", exitAt + vec3(-kCell / 2.0f, 0, 0), 90.0f, "Exit Gate");
    place(world, "Exit", exitAt, kLeft, "Exit");
    // The car parks left of the exit, a little apart from it, their road out ending level with the
    // floor's lower edge: the floor's first view stays as it is, and a drag to the left shows them.
    const FloorArea parksAtOrigin = carParksArea(vec3(0.0f));
    const CarParks parks = buildCarParks(world, {exitAt.x - kCell / 2.0f - kCarParkGap - parksAtOrigin.max.x,
                                                 0.0f, rowZ(0) - kCell / 2.0f - parksAtOrigin.min.y});

    // Tutorial markers and the pointer.
    auto& tutorialObj = world.createObject("TutorialGameplayController");
    auto& tutorial = tutorialObj.addComponent<TutorialGameplayController>();
    // Marker 3 is the free tile of the default line, where the first body press goes; marker 8 the
    // tile beside it for the first welding station, marker 9 the one for the assembly after it.
    auto markerAt = [&](int i) -> vec3 {
        switch (i) {
        case 0:
            return {colX(0), 0, entranceZ};
        case 3:
            return {colX(0), 0, rowZ(2)};
        case 8:
            return {colX(1), 0, rowZ(2)};
        case 9:
            return {colX(1), 0, rowZ(4)};
        default:
            return {colX(1), 0, rowZ(i)};
        }
    };
    // Markers 2, 4 and 5 point at the HUD's build, confirm and quests buttons (added with the HUD).
    for (int i = 0; i < 10; ++i) {
        if (i == 2 || i == 4 || i == 5) {
            tutorial.steps.emplace_back();
            continue;
        }
        GameObject& m = place(world, "Pointer", markerAt(i), 0, "Step " + std::to_string(i));
        m.setTag("Untagged");
        m.setActive(false);
        tutorial.steps.emplace_back(&m);
    }
    // The tutorial pointer shows when a tutorial step asks for it.
    place(world, "Pointer", {colX(1), 0, rowZ(2)}, 0, "Pointer").setActive(false);
    place(world, "Logo", {colX(plan.columns - 1) + 15.0f, 0, plan.firstRowZ - kCell}, 0, "Logo Holder");

    // The camera over the floor: fully zoomed out it shows every tile, the entrances and their gates,
    // the exit and the car parks, with half a tile to spare, on a screen of any shape.
    glm::vec2 areaMin{exitAt.x - kCell, rowZ(0) - kCell};
    glm::vec2 areaMax{entranceX + kCell, entranceZ + kCell};
    areaMin = glm::min(areaMin, parks.area.min - kCell / 2.0f);
    areaMax = glm::max(areaMax, parks.area.max + kCell / 2.0f);
    auto& cam = world.createObject("Main Camera");
    auto& controller = cam.addComponent<engine::TouchCameraController>();
    float left = exitAt.x;
    float midZ = (rowZ(0) + entranceZ) / 2.0f;
    controller.setViewArea(areaMin, areaMax, 30.0f);
    // Start with the exit, the open floor and the nearer half of the zones in view on a portrait
    // screen; the rest is a drag away. A floor without zones is in view whole.
    float viewRight =
        plan.lockedZones ? colX(plan.columns - (kZones[0].col1 - kZones[0].col0 + 1) / 2 - 1) : entranceX;
    controller.setCentre({(left + viewRight) / 2.0f, midZ});
    controller.setViewHeight((viewRight - left + 2 * kCell) * 16.0f / 9.0f);
    if (G::O) G::O->camera = cam.ref();

    // Reports the advertising id once per factory where the platform has one.
    world.createObject("ADIDSender").addComponent<ADIDSender>();

    // The floor controller comes last: it collects the tiles and the camera when it is created.
    auto& fmObj = world.createObject("FactoryManager");
    auto& fm = fmObj.addComponent<FactoryManager>();
    fm.parking1 = parks.level[0]->ref();
    fm.parking2 = parks.level[1]->ref();
    fm.parking3 = parks.level[2]->ref();
    // The HUD and the popup manager of this floor.
    addHudTutorialMarkers(addFactoryUi(world), tutorial);
}

void registerFactoryScenes(engine::World& world) {
    registerGameTemplates(world);
    for (const char* name : {"Factory2", "Factory3"}) {
        std::string scene = name;
        world.scenes().registerScene(
            scene, [&world, scene](engine::Scene&) { buildFactoryScene(world, factoryPlan(scene)); });
    }
}
