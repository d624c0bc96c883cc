// The entrance side of a building: gate lock state and level, its tile and spawner, the nearest gate.
#include "engine/core/log.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/gate_controller.hpp"
#include "game/factory/spawner.hpp"
#include "game/player/player_data.hpp"

#include <glm/geometric.hpp>

#include <cmath>

namespace {

// Tiles are 10 units wide, so 2 accepts a building standing on its tile but not one on a
// neighbour, 10 away.
constexpr float kTileReach = 2.0f;

// The speed row of a gate level; a level without a row uses the highest row.
std::shared_ptr<DictTypes::Cabin_upgrade_price> gateSpeedRow(DataManager& design, int level) {
    bool exists = false;
    auto row = design.GetRowData<DictTypes::Cabin_upgrade_price>(level, exists);
    if (exists && row) return row;
    std::shared_ptr<DictTypes::Cabin_upgrade_price> highest;
    // With rows 1 to 5, level 9 ends up with row 5; the result is null when the table has no
    // usable row.
    for (auto& r : design.GetTableData<DictTypes::Cabin_upgrade_price>())
        if (r && (!highest || r->id > highest->id)) highest = r;
    if (highest)
        engine::logWarning("No Cabin_upgrade_price row for gate level {}: using level {}", level,
                           highest->id);
    else
        engine::logWarning("No Cabin_upgrade_price rows: gate level {} keeps its delay", level);
    return highest;
}

void show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (auto* o = obj.get()) o->setActive(on);
}

Spawner* spawnerOf(const engine::Ref<CellSnapper>& tile) {
    CellSnapper* t = tile.get();
    return t ? t->gameObject().getComponent<Spawner>() : nullptr;
}

// Rounds before wrapping, so 359.6 becomes 360 and then 0, and -90 becomes 270; yaws compare as
// whole numbers from 0 to 359.
int wholeDegrees(float yaw) {
    long r = std::lround(yaw) % 360;
    return static_cast<int>(r < 0 ? r + 360 : r);
}

bool hasDownstream(const BeltHandler& b) {
    for (auto& n : b.adjacentInput)
        if (n) return true;
    return false;
}

} // namespace

// Reads the gate's state from player data, so it can run again after an unlock or upgrade. Without
// player data, dictionary or gate record the building's fields stay as they were.
void BeltHandler::InitEntranceGate() {
    if (entranceID == -1) return;
    Global* g = G::O;
    PlayerData* player = g ? g->PlayerData.get() : nullptr;
    if (!player || !g->Dictionary) return;
    if (!player->GetGateOpen(entranceID)) {
        // Gate 1 is opened on the spot and goes on below; a closed gate with another id shows its
        // lock and stops here.
        if (entranceID != 1) {
            entranceIsLocked = true;
            show(lockedSign, true);
            show(exclamationMark, false);
            return;
        }
        player->InsertGateOpen(1);
    }
    auto gate = player->GetGate(entranceID);
    if (!gate) return;
    auto speed = gateSpeedRow(*g->Dictionary, gate->level);
    entranceIsLocked = false;
    entranceLevel = gate->level;
    // The row holds milliseconds: 2500 gives 2.5 seconds. Without a row the previous delay stays.
    if (speed) entranceDelay = static_cast<float>(speed->speed) / 1000.0f;
    show(lockedSign, false);
    show(exclamationMark, false);
    Spawner* spawner = spawnerOf(cellSnapper);
    if (spawner) spawner->isLocked = false;
    // A live spawner implies a live cellSnapper, so the tile needs no null check of its own.
    if (spawner && hasDownstream(*this) && cellSnapper->cellType == CellSnapper::Entrance) {
        spawner->delay = entranceDelay;
        show(exclamationMark, true);
    }
}

void BeltHandler::FindCellSnapper() {
    if (cellSnapper) return;
    glm::vec3 here = transform().position();
    for (CellSnapper* tile : world().findObjectsOfType<CellSnapper>()) {
        if (glm::distance(tile->transform().position(), here) >= kTileReach) continue;
        cellSnapper = tile;
        // Hiding the marker also marks the tile as taken.
        tile->RenderOnOff(false);
        // Passes on a lock state set before the tile was known, when InitEntranceGate had no
        // spawner to reach.
        if (auto* spawner = tile->gameObject().getComponent<Spawner>()) spawner->isLocked = entranceIsLocked;
        break;
    }
    CheckPositionAndActivateBelt();
}

void BeltHandler::FindExitGate() {
    gateController = GateController::Nearest(world(), transform().position());
}

void BeltHandler::EntranceStep() {
    CellSnapper* tile = cellSnapper.get();
    if (!tile || tile->cellType != CellSnapper::Entrance) return;
    int yaw = wholeDegrees(transform().eulerAngles().y);
    // Either of the tile's two yaws will do; with another yaw startingBelt and the spawner are
    // left untouched.
    if (yaw != wholeDegrees(static_cast<float>(tile->workingRotation)) &&
        yaw != wholeDegrees(static_cast<float>(tile->workingRotation2)))
        return;
    Spawner* spawner = tile->gameObject().getComponent<Spawner>();
    if (!spawner) return;
    startingBelt = true;
    spawner->beltHandler = this;
    spawner->ActivateOnOff(true);
}

void BeltHandler::AfterNeighboursEntrance() {
    if (!startingBelt) return;
    if (Spawner* spawner = spawnerOf(cellSnapper)) spawner->delay = entranceDelay;
}
