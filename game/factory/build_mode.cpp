// Build mode of the floor: the placement ghost, confirming, cancelling, moving, demolishing and mass
// deletion, and the HUD buttons that drive them.
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/core/station_ids.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/spawner.hpp"
#include "game/factory/workshop_handler.hpp"
#include "game/player/player_data.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Falls back to 15 when the settings are not loaded. RemoveBuilding refunds half of this with
// integer division, so a price of 15 gives back 7.
int simpleBeltPrice() {
    return G::O && G::O->Settings ? G::O->Settings->simpleBeltPrice : 15;
}

void playSound(const std::string& name) {
    if (G::O)
        if (auto* audio = G::O->SimpleAudioManager.get()) audio->PlayOneShot(name);
}

// Only sends a request to the HUD. The floor's own flags, such as inConstructionMode, are
// separate, so callers have to change both together.
void setMode(FactoryManager& fm, HudMode mode) {
    GameEvents::hudModeRequested.invoke(&fm.gameObject(), mode);
}

// The tagged object a hit belongs to: the hit object or its nearest tagged ancestor.
engine::GameObject* taggedOwner(engine::GameObject* o) {
    // The walk starts at the object itself, so a hit that carries its own tag is returned
    // unchanged. A null hit gives null.
    for (; o; o = o->parent())
        if (o->tag() != "Untagged") return o;
    return nullptr;
}

const char* kindName(int kind) {
    // Indexed directly by the belt type value, so the order here has to follow the BeltType enum.
    // A new type needs its name at the matching position, or every later name shifts.
    static constexpr std::array<const char*, BeltHandler::kBeltTypeCount> kNames = {
        "Simple",
        "Rotator",
        "TCross",
        "Cross",
        "WorkshopBodyPress",
        "WorkshopWelding",
        "WorkshopAssembly",
        "WorkshopPainting",
        "WorkshopSuspensionPress",
        "WorkshopWheels",
        "WorkshopMotorPress",
        "WorkshopMotorAndSuspension",
        "WorkshopBodyAndMotor",
        "WorkshopBodyAndMotorPillar",
        "WorkshopFinalAssembly",
        "Elevator",
        "CrossX3",
        "ElevatorX2",
        "WorkshopSeatManufacturing",
        "WorkshopScanner",
        "WorkshopSeatInstallation",
        "WorkshopSeatInstallationPillar",
        "WorkshopMotorAndSuspensionMotorSide",
        "WorkshopDashboard",
        "WorkshopDashboardPillar",
        "WorkshopDashboardInstalling",
        "WorkshopDashboardInstallingPillar",
    };
    return kind >= 0 && kind < BeltHandler::kBeltTypeCount ? kNames[static_cast<std::size_t>(kind)] : "";
}

// The template's name when the world knows it, else "" (logged).
std::string knownTemplate(engine::World& world, const std::string& name) {
    if (world.hasTemplate(name)) return name;
    engine::logError("No template '{}'", name);
    return {};
}

// Serves the pieces CreateGhost builds with dictID -1, which are chosen by kind rather than by a
// Workshops row. An unlisted kind or an unknown template gives an empty string, and CreateGhost
// then stops.
std::string pieceTemplate(engine::World& world, int kind) {
    switch (kind) {
    case BeltHandler::Simple:
        return knownTemplate(world, "Conveyor");
    case BeltHandler::Rotator:
        return knownTemplate(world, "Rotating platform 1");
    case BeltHandler::Cross:
        return knownTemplate(world, "Cross");
    case BeltHandler::Elevator:
        return knownTemplate(world, "Elevator");
    case BeltHandler::CrossX3:
        return knownTemplate(world, "CrossX3");
    case BeltHandler::ElevatorX2:
        return knownTemplate(world, "ElevatorX2");
    default:
        engine::logError("BuildWorkshop: no piece of kind {}", kind);
        return {};
    }
}

// Null means either that the dictionary is not loaded or that the row does not exist; callers
// treat both as "no such station".
std::shared_ptr<DictTypes::Workshops> workshopRow(int dictID) {
    if (!G::O || !G::O->Dictionary) return nullptr;
    bool exists = false;
    auto row = G::O->Dictionary->GetRowData<DictTypes::Workshops>(dictID, exists);
    return exists ? row : nullptr;
}

// A station's template: "WorkShops/" + name for a new one, "WorkShops/" + pic for a moved one.
std::string stationTemplate(engine::World& world, int dictID, bool moved) {
    auto row = workshopRow(dictID);
    if (!row) {
        engine::logError("BuildWorkshop: no Workshops row {}", dictID);
        return {};
    }
    // A row without the wanted text yields the bare "WorkShops/" prefix, which goes through the
    // same template check as any other name.
    return knownTemplate(world, "WorkShops/" + (moved ? row->pic : row->name).value_or(""));
}

// Whether a station of dictID is placed near p (tutorial marker test).
bool buildingNear(engine::World& world, glm::vec3 p, float radius) {
    // Matches a BeltHandler of any kind, not one particular station. Buildings already queued for
    // destruction do not count, although they still exist in the world.
    for (BeltHandler* b : world.findObjectsOfType<BeltHandler>())
        if (!b->gameObject().pendingDestroy() && glm::distance(b->transform().position(), p) < radius)
            return true;
    return false;
}

// Without metrics the answer is false, so CreateGhost then treats the player as having no such
// station yet.
bool anyWorkshopRow(int dictID) {
    if (!G::O || !G::O->Metrics) return false;
    for (const auto& w : G::O->Metrics->GetTableData<MetricsTypes::workshops>())
        if (w && w->workshop_dict_id == dictID) return true;
    return false;
}

// Returns null when there is no controller or the index is past the end of its steps. Callers then
// leave the ghost where it already stands.
engine::GameObject* tutorialMarker(engine::World& world, std::size_t index) {
    auto* c = world.findObjectOfType<TutorialGameplayController>(true);
    if (!c || index >= c->steps.size()) return nullptr;
    return c->steps[index].get();
}

// Plays the entry animation on the first live animator only and skips dead references before it.
// crossFadeAppearance, in contrast, plays it on every live animator of its list.
void crossFadeFirst(BeltHandler& b) {
    for (auto& a : b.animators)
        if (engine::Animator* an = a.get()) {
            an->crossFade("ComeIn", 0.0f);
            return;
        }
}

void crossFadeAppearance(BeltHandler& b) {
    for (auto& a : b.appearanceAnimation)
        if (engine::Animator* an = a.get()) an->crossFade("ComeIn", 0.0f);
}

// Zero stands for "not set yet", so the write and the server update happen only on the first call
// that succeeds. Exceptions are caught because Build calls this halfway through, after it has let
// go of the ghost but before the building is activated and saved.
void setVariableOnce(const std::string& name) {
    if (!G::O || !G::O->Metrics) return;
    try {
        if (G::O->Metrics->GetVariable(name).number != 0) return;
        G::O->Metrics->SetVariable<int>(name, 1);
        if (PlayerData* p = G::playerData()) p->UpdateServerData();
    } catch (const std::exception& e) {
        engine::logWarning("{}: {}", name, e.what());
    }
}

// The camera and its input are switched together. Mass delete turns both off while the finger is
// on a building, so that sweeping across buildings selects them instead of moving the view.
void setTouchCamera(FactoryManager& fm, bool enabled) {
    if (auto* c = fm.touchCamera.get()) c->setEnabled(enabled);
    if (auto* c = fm.touchInput.get()) c->setEnabled(enabled);
}

// These buildings can be neither demolished nor picked for mass delete. An entranceID of -1 means
// the building belongs to no entrance.
bool isFixedBuilding(const BeltHandler& b) {
    return b.isEntrance || b.isExit || b.entranceID != -1;
}

} // namespace

// ---------------------------------------------------------------- tiles and the ghost

bool FactoryManager::IsTileFree(const CellSnapper& tile) {
    // Rendering doubles as the occupancy mark: a tile is taken by calling RenderOnOff(false) on it
    // and given back with RenderOnOff(true).
    if (!tile.isRendered || tile.gameObject().pendingDestroy()) return false;
    // A tile of a zone the player has not opened is never free.
    if (const auto* zone = tile.gameObject().getComponent<ChangeFloor>()) {
        // Without player data a zone tile counts as closed, so nothing can be placed there.
        PlayerData* p = G::playerData();
        if (!p || !p->GetZoneOpen(zone->zoneID)) return false;
    }
    return true;
}

// Scans every tile and returns null when none is free. The test on best makes the starting
// distance of 0 irrelevant, and the <= lets a later tile win a tie: with distances 3, 2 and 2 the
// third tile is returned.
CellSnapper* FactoryManager::NearestFreeTile(glm::vec3 p) const {
    CellSnapper* best = nullptr;
    float bestDistance = 0.0f;
    for (auto& t : cellSnappers) {
        CellSnapper* c = t.get();
        if (!c || !IsTileFree(*c)) continue;
        float d = glm::distance(c->transform().position(), p);
        if (!best || d <= bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// Returns the first tile in list order closer than 2 units, which need not be the nearest one. It
// ignores occupancy, so callers must check IsTileFree themselves.
CellSnapper* FactoryManager::TileAt(glm::vec3 p) const {
    for (auto& t : cellSnappers)
        if (CellSnapper* c = t.get(); c && glm::distance(c->transform().position(), p) < 2.0f) return c;
    return nullptr;
}

// Moves the ghost and keeps ghostClaim in step with it. At most one tile is claimed for the ghost,
// and that tile stays hidden until the ghost leaves it, is cancelled or is built.
void FactoryManager::PutGhostOn(CellSnapper& tile) {
    engine::GameObject* ghost = currentBelt.get();
    if (!ghost) return;
    ghost->transform().setPosition(tile.transform().position());
    BeltHandler* belt = ghost->getComponent<BeltHandler>();
    // A tile the ghost already holds is skipped, because its own claim has hidden it and
    // IsTileFree would report it as taken.
    if (ghostClaim.get() != &tile) {
        // The old tile is shown again before the claim is dropped; after the reset nothing would
        // remember which tile to give back.
        if (CellSnapper* old = ghostClaim.get()) old->RenderOnOff(true);
        ghostClaim.reset();
        if (IsTileFree(tile)) {
            tile.RenderOnOff(false);
            ghostClaim = &tile;
        }
    }
    // Set even when the tile could not be claimed. The resulting mismatch between cellSnapper and
    // ghostClaim is how CheckGhostPlacement recognises an occupied tile.
    if (belt) belt->cellSnapper = &tile;
}

// Besides giving the verdict, this rebuilds additionalCellSnappers, the list Build uses to occupy
// the extra tiles of a large building. It has to run after the ghost's last move, or that list
// describes the old position.
bool FactoryManager::CheckGhostPlacement() {
    engine::GameObject* ghost = currentBelt.get();
    BeltHandler* belt = ghost ? ghost->getComponent<BeltHandler>() : nullptr;
    if (!belt) return false;
    // The ghost stands on its own tile only when it could claim it.
    bool ok = belt->cellSnapper && ghostClaim && belt->cellSnapper.get() == ghostClaim.get();
    // The check runs on every move, so tiles from the previous position must go first or they
    // would pile up.
    belt->additionalCellSnappers.clear();
    for (auto& a : belt->anchorsForAdditionalCellSnappers) {
        if (!a) continue;
        CellSnapper* tile = TileAt(a->transform().position());
        // An anchor that hangs over no tile makes the whole placement invalid. The loop still goes
        // on, so the remaining tiles are collected.
        if (!tile) {
            ok = false;
            continue;
        }
        // Occupied tiles are recorded as well; they only turn the verdict to false. Build uses the
        // list only after a true verdict, when every tile in it is free.
        belt->additionalCellSnappers.emplace_back(tile);
        if (!IsTileFree(*tile)) ok = false;
    }
    return ok;
}

void FactoryManager::UpdateCurrentBeltPlacementHighlight() {
    engine::GameObject* ghost = currentBelt.get();
    BeltHandler* belt = ghost ? ghost->getComponent<BeltHandler>() : nullptr;
    if (!belt) return;
    belt->ChangeHighlightProfile(CheckGhostPlacement() ? "green" : "red");
}

// Does nothing without a ghost or when the object is not a tile. The claim moves first, since the
// highlight is computed from it.
void FactoryManager::MoveGhostTo(engine::GameObject& tileObject) {
    CellSnapper* tile = tileObject.getComponent<CellSnapper>();
    if (!currentBelt || !tile) return;
    PutGhostOn(*tile);
    UpdateCurrentBeltPlacementHighlight();
}

// ---------------------------------------------------------------- creating the ghost

void FactoryManager::BuildWorkshop(int dictID, BeltHandler::BeltType beltType, std::int64_t price) {
    engine::logInfo("BuildWorkshop");
    engine::logInfo("dictID: {}", dictID);
    engine::logInfo("beltType: {}", kindName(beltType));
    // This is called without a floor instance, so it has to look up the floor of the current world
    // itself.
    if (!engine::World::hasCurrent()) return;
    FactoryManager* fm = Find(engine::World::current());
    if (!fm) {
        engine::logError("BuildWorkshop: no floor controller");
        return;
    }
    fm->CreateGhost(dictID, beltType, price);
}

// A dictID of -1 builds a plain piece chosen by beltType; any other value builds the station of
// that Workshops row. The ghost is a real building instance that merely has not been placed yet.
void FactoryManager::CreateGhost(int dictID, BeltHandler::BeltType beltType, std::int64_t price) {
    // currentBelt acts as the lock. A second ghost would overwrite it and leave the first one
    // standing on its claimed tile with nothing to remove it.
    if (currentBelt) {
        engine::logWarning("BuildWorkshop: a ghost is already being placed");
        return;
    }
    engine::World& w = world();
    std::string templ = dictID == -1 ? pieceTemplate(w, beltType) : stationTemplate(w, dictID, false);
    // Checked before any flag or HUD mode changes, so an unknown template leaves the floor exactly
    // as it was.
    if (templ.empty()) return;

    inConstructionMode = true;
    setMode(*this, HudMode::Construction);
    engine::GameObject& ghost = w.instantiate(templ);
    currentBelt = &ghost;
    // The camera's own screen: the offscreen frame of a headless run may differ from the window's.
    engine::TouchCameraController* tc = touchCamera.get();
    glm::vec2 screen = tc ? tc->screenSize() : screenSize();
    // Rounded down to whole pixels: a width of 1081 gives x = 540.
    glm::vec2 centre{std::floor(screen.x / 2.0f), std::floor(screen.y / 2.0f)};
    // Through anything standing there: the tile under the screen centre; between two tiles, the
    // floor point there, from which the snap below finds the nearest free tile.
    if (engine::GameObject* tile = RaycastFloor(centre))
        ghost.transform().setPosition(tile->transform().position());
    else if (tc)
        ghost.transform().setPosition({tc->screenToWorld(centre).x, 0.0f, tc->screenToWorld(centre).y});

    // In this tutorial step the marker overrides the screen centre. The ghost still snaps to the
    // nearest free tile further down, so the marker need not sit exactly on a tile.
    if (TutorialGameplayController::tutorialInGameStep == 4) {
        if (engine::GameObject* m = tutorialMarker(w, 3))
            ghost.transform().setPosition(m->transform().position());
        TutorialGameplayController::ShowStep(4);
    }
    // The first welding station is offered at its marker, unless some building already stands
    // within 5 units of it.
    if (dictID == StationID::Welding && !anyWorkshopRow(StationID::Welding))
        if (engine::GameObject* m = tutorialMarker(w, 8);
            m && !buildingNear(w, m->transform().position(), 5.0f))
            ghost.transform().setPosition(m->transform().position());

    BeltHandler* belt = ghost.getComponent<BeltHandler>();
    // Undoes everything done so far: the instance, the currentBelt lock, the construction flag and
    // the HUD mode. Leaving currentBelt set would block every later ghost.
    if (!belt) {
        engine::logError("BuildWorkshop: template '{}' is no building", templ);
        w.destroy(ghost);
        currentBelt.reset();
        inConstructionMode = false;
        setMode(*this, HudMode::Main);
        return;
    }
    belt->SetSelectedOnOffPublic(true);
    belt->ArrowsOnOff(true);
    belt->objectPrice = price;
    // When no tile is free the ghost stays where it is without a claim, so the highlight below
    // turns red and Build refuses it.
    if (CellSnapper* tile = NearestFreeTile(ghost.transform().position())) PutGhostOn(*tile);
    UpdateCurrentBeltPlacementHighlight();
    // Plain pieces arrive with -1 and show no station name.
    if (dictID > 0) GameEvents::workshopNameShown.invoke(&gameObject(), dictID);
}

// ---------------------------------------------------------------- confirming and cancelling

void FactoryManager::Build() {
    // The button guard is set before any check, so a refused press is guarded just like a
    // successful one.
    externalButtonWasPressed = true;
    delay = kButtonGuardSeconds;
    if (selectedObject || !inConstructionMode) return;
    engine::GameObject* ghost = currentBelt.get();
    BeltHandler* belt = ghost ? ghost->getComponent<BeltHandler>() : nullptr;
    if (!belt) return;
    // Run again here although the highlight already showed a result: tiles may have changed since,
    // and the call refreshes the list of extra tiles used below.
    if (!CheckGhostPlacement()) {
        belt->ChangeHighlightProfile("red");
        return;
    }
    if (belt->dictID == StationID::Welding || belt->dictID == StationID::Assembly)
        TutorialGameplayController::HideSteps();
    playSound("Build");
    belt->SetSelectedOnOffPublic(false);
    // The building's own tile was hidden when the ghost claimed it; only the extra tiles are still
    // open at this point.
    for (auto& t : belt->additionalCellSnappers)
        if (CellSnapper* c = t.get()) c->RenderOnOff(false);
    // A move costs nothing. inMovingMode must therefore still be set here and is cleared only
    // further down; Cancel relies on this to put a station back for free.
    if (!inMovingMode)
        if (PlayerData* p = G::playerData()) p->changeMoney(-belt->objectPrice, false);
    SetMaxItemID(*belt);
    // The tile now belongs to the building.
    ghostClaim.reset();
    // From here on the building is no longer a ghost. Clearing currentBelt also tells Cancel that
    // the placement succeeded.
    inConstructionMode = false;
    inMovingMode = false;
    currentBelt.reset();
    belt->ArrowsOnOff(false);

    const int kind = belt->beltType;
    const int id = belt->dictID;
    // The order of the branches matters, because 4, 5, 6 and 11 also lie within the 2 to 15 range
    // of the last one. Id 5 plays only its first animator, while id 7 reaches the last branch and
    // plays all its appearance animators.
    if ((id == 0 && kind == BeltHandler::Simple) || id == 1) {
        setVariableOnce(id == 1 ? "first_workshop" : "first_conveyor");
        crossFadeFirst(*belt);
    } else if (id == 4 || id == 5 || id == 6 || id == 11) {
        crossFadeFirst(*belt);
    } else if ((id == 0 && (kind == BeltHandler::Cross || kind == BeltHandler::Elevator ||
                            kind == BeltHandler::ElevatorX2)) ||
               (id >= 2 && id <= 15)) {
        crossFadeAppearance(*belt);
    }

    // These stations are marked as placed directly, and the position check runs on their
    // sub-modules instead of on the station itself. WorkshopDashboard has a third sub-module to
    // activate.
    if (kind == BeltHandler::WorkshopBodyAndMotor || kind == BeltHandler::WorkshopSeatInstallation ||
        kind == BeltHandler::WorkshopDashboard || kind == BeltHandler::WorkshopDashboardInstalling) {
        belt->isPlaced = true;
        if (BeltHandler* s = BeltHandler::AsBelt(belt->submodule1)) s->CheckPositionAndActivateBeltPublic();
        if (BeltHandler* s = BeltHandler::AsBelt(belt->submodule2)) s->CheckPositionAndActivateBeltPublic();
        if (kind == BeltHandler::WorkshopDashboard)
            if (BeltHandler* s = BeltHandler::AsBelt(belt->submodule3))
                s->CheckPositionAndActivateBeltPublic();
    } else {
        // Every other building runs the position check on itself and then looks for a T crossing.
        // WorkshopMotorAndSuspension needs both: its own check and that of its one sub-module.
        belt->CheckPositionAndActivateBeltPublic();
        CheckForTCrossSection(*belt);
        if (kind == BeltHandler::WorkshopMotorAndSuspension)
            if (BeltHandler* s = BeltHandler::AsBelt(belt->submodule1))
                s->CheckPositionAndActivateBeltPublic();
    }
    // The level values of SetMaxItemID reach placed stations only, which the ghost was not yet.
    if (WorkshopHandler* w = belt->AsWorkshop()) w->UpdateLevelData();
    // Saved last, so the stored floor includes the activated belts and the level data.
    SaveGame();
    setMode(*this, HudMode::Main);
}

// Drops the ghost and frees its tile. What follows depends on the mode: a move is undone by
// building the station again, mass delete clears its picks, and plain construction just returns to
// the main HUD.
void FactoryManager::Cancel() {
    externalButtonWasPressed = true;
    delay = kButtonGuardSeconds;
    Deselect();
    if (engine::GameObject* ghost = currentBelt.get()) {
        // The tile is given back while ghostClaim still points to it. This also matters for a
        // move, where the ghost may be holding the very tile the station has to return to.
        if (CellSnapper* c = ghostClaim.get()) c->RenderOnOff(true);
        world().destroy(*ghost);
    }
    ghostClaim.reset();
    currentBelt.reset();
    RemoveBeltsToBuild();

    // MoveBuilding has already demolished the original, so undoing a move means creating the
    // station anew from the saved id, position and rotation.
    if (inMovingMode) {
        // The moved station goes back where it stood, free of charge, as a new building.
        std::string templ = stationTemplate(world(), movingBuildingID, true);
        if (!templ.empty()) {
            engine::GameObject& station = world().instantiate(templ);
            station.transform().setPosition(movingStartPosition);
            station.transform().setEulerAngles({0.0f, movingRotation, 0.0f});
            currentBelt = &station;
            inConstructionMode = true;
            if (CellSnapper* tile = NearestFreeTile(movingStartPosition)) PutGhostOn(*tile);
            // The return goes through the normal Build path with inMovingMode still set, so no
            // money is taken while activation and saving run as usual.
            Build();
            // Build clears currentBelt only on success. If it is still set, the station stays a
            // ghost in moving mode and the player can choose another tile.
            if (!currentBelt) return;
            engine::logWarning("Cancel: the moved station could not go back to its tile");
            UpdateCurrentBeltPlacementHighlight();
            return;
        }
        // Falls through to the resets below, so a missing template does not leave the floor stuck
        // in moving mode.
        engine::logError("Cancel: the moved station {} cannot be rebuilt", movingBuildingID);
    }
    if (inDeconstructionMode) {
        for (auto& r : selectedBeltHandlers)
            if (BeltHandler* b = r.get()) b->SetSelectedOnOffPublic(false);
        selectedBeltHandlers.clear();
        inConstructionMode = inMovingMode = inDeconstructionMode = false;
        // Picking a building switched the camera off; without this it would stay off after leaving
        // mass delete.
        setTouchCamera(*this, true);
        setMode(*this, HudMode::Main);
        return;
    }
    inConstructionMode = inMovingMode = inDeconstructionMode = false;
    setMode(*this, HudMode::Main);
}

// ---------------------------------------------------------------- moving and demolishing

void FactoryManager::MoveBuilding() {
    // Only stations can be moved: plain pieces have dictID 0, and both elevator types are refused.
    // A ghost in progress or mass delete also blocks the move.
    BeltHandler* station = selectedObject.get();
    if (!station || station->dictID == 0 || currentBelt || inDeconstructionMode) return;
    if (station->beltType == BeltHandler::Elevator || station->beltType == BeltHandler::ElevatorX2) return;
    auto row = workshopRow(station->dictID);
    if (!row) return;
    // Resolved before the old station is demolished, so a missing template cannot cost the player
    // the building.
    const std::string templ = stationTemplate(world(), station->dictID, true);
    if (templ.empty()) return;

    setMode(*this, HudMode::Construction);
    // inMovingMode must be set before RemoveBuilding below: it suppresses the refund, the
    // demolition sound, the switch to the main HUD and the save.
    inConstructionMode = inMovingMode = true;
    externalButtonWasPressed = true;
    delay = kButtonGuardSeconds;
    // Position, rotation and id are copied now because the station is about to be destroyed.
    // Cancel uses the same three values to restore it.
    movingStartPosition = station->transform().position();
    movingRotation = station->transform().eulerAngles().y;
    movingBuildingID = station->dictID;
    RemoveBuilding();
    selectedObject.reset();

    engine::logInfo("prefabName: {}", row->pic.value_or(""));
    engine::GameObject& ghost = world().instantiate(templ);
    ghost.transform().setPosition(movingStartPosition);
    ghost.transform().setEulerAngles({0.0f, movingRotation, 0.0f});
    currentBelt = &ghost;
    if (BeltHandler* belt = ghost.getComponent<BeltHandler>()) {
        belt->ArrowsOnOff(true);
        belt->SetSelectedOnOffPublic(true);
    }
    // Demolition has just given the station's tiles back, so the search can find the old tile
    // again and the ghost starts where the station stood.
    if (CellSnapper* tile = NearestFreeTile(movingStartPosition)) PutGhostOn(*tile);
    UpdateCurrentBeltPlacementHighlight();
    GameEvents::workshopNameShown.invoke(&gameObject(), movingBuildingID);
}

// Demolishes either all mass-delete picks or the single selected building. Each one is deleted
// from the player data by UID before the object itself is removed.
void FactoryManager::RemoveBuilding() {
    externalButtonWasPressed = true;
    delay = kButtonGuardSeconds;
    PlayerData* p = G::playerData();
    if (inDeconstructionMode) {
        // The picks are moved to a local list first, so the member list is already empty while
        // buildings are being torn down. Picks that died or are queued for destruction in the
        // meantime are skipped.
        auto picks = std::move(selectedBeltHandlers);
        selectedBeltHandlers.clear();
        for (auto& r : picks)
            if (BeltHandler* b = r.get(); b && !b->gameObject().pendingDestroy()) {
                if (p) p->DeleteBuilding(b->UID);
                b->RemoveBuildingPublic(false);
            }
        inConstructionMode = inMovingMode = inDeconstructionMode = false;
        selectedObject.reset();
        lastClickedObject.reset();
    } else {
        BeltHandler* b = selectedObject.get();
        if (!b || b->gameObject().pendingDestroy() || isFixedBuilding(*b)) return;
        if (p) p->DeleteBuilding(b->UID);
        b->RemoveBuildingPublic(false);
        selectedObject.reset();
    }
    setTouchCamera(*this, true);
    RemoveBeltsToBuild();
    // During a move the floor is only half changed: the station is gone and its ghost is not
    // placed yet. The save is left to Build, which runs when the move is confirmed or undone.
    if (!inMovingMode) {
        playSound("Demolition");
        setMode(*this, HudMode::Main);
        SaveGame();
    }
}

// ---------------------------------------------------------------- mass delete

void FactoryManager::MultipleSelectionCheck() {
    if (inMovingMode) return;
    const engine::Pointer& pointer = engine::Input::instance().pointer();
    // Letting go restarts the long-tap timer and allows the same building to be toggled again by
    // the next press.
    if (!pointer.held()) {
        longTapDuration = 0.0f;
        multipleSelectionButtonReleased = true;
        return;
    }
    engine::TouchCameraController* tc = touchCamera.get();
    const bool dragging = tc && tc->isDragging();
    // A press that begins over the HUD must not count as a long tap on the floor behind it.
    const bool onUi = pressOnUi_ || (pointer.pressedThisTick() && isPointerOverUi && isPointerOverUi());
    // A ghost would be stranded by mass delete: no entry while one is being placed.
    if (inDeconstructionMode || dragging || onUi || inConstructionMode || currentBelt) {
        longTapDuration = 0.0f;
    } else {
        // Only an uninterrupted hold adds up; a drag or a touch on the HUD sets the timer back to
        // zero.
        longTapDuration += world().time().deltaTime;
        if (longTapDuration >= kLongTapSeconds) {
            inDeconstructionMode = true;
            Deselect();
            RemoveBeltsToBuild();
            setMode(*this, HudMode::MassDelete);
            GameEvents::selectionCountChanged.invoke(&gameObject(),
                                                     static_cast<int>(selectedBeltHandlers.size()));
        }
    }
    // When the long tap has just completed, control continues here in the same tick, so the
    // building under the finger is picked at once.
    if (!inDeconstructionMode || dragging) return;
    engine::GameObject* hit = taggedOwner(RaycastScreen(pointer.position()));
    if (!hit) return;
    // Reaching bare floor gives the camera back, so the player can pan between picks.
    if (hit->compareTag("Floor")) {
        setTouchCamera(*this, true);
        return;
    }
    if (!hit->compareTag("Building")) return;
    BeltHandler* b = hit->getComponent<BeltHandler>();
    if (!b) b = hit->getComponentInParent<BeltHandler>();
    // A hit on a sub-module selects the station it belongs to. One without a parent is rejected by
    // the next check, as are unplaced and fixed buildings.
    if (b && BeltHandler::IsSubmodule(b->beltType))
        if (BeltHandler* parent = BeltHandler::AsBelt(b->parentModule)) b = parent;
    if (!b || !b->isPlaced || isFixedBuilding(*b) || BeltHandler::IsSubmodule(b->beltType)) return;
    setTouchCamera(*this, false);
    selectedObject = b;
    engine::GameObject* picked = &b->gameObject();
    // Toggles once per visit instead of once per tick while the finger rests on a building.
    // Sweeping from A to B and back to A toggles A twice, so A ends up unselected and B selected.
    if (picked != lastClickedObject.get() || multipleSelectionButtonReleased) {
        auto it = std::find_if(selectedBeltHandlers.begin(), selectedBeltHandlers.end(),
                               [b](const engine::Ref<BeltHandler>& r) { return r.get() == b; });
        if (it != selectedBeltHandlers.end()) {
            selectedBeltHandlers.erase(it);
            b->SetSelectedOnOffPublic(false);
        } else {
            selectedBeltHandlers.emplace_back(b);
            b->SetSelectedOnOffPublic(true);
        }
        GameEvents::selectionCountChanged.invoke(&gameObject(),
                                                 static_cast<int>(selectedBeltHandlers.size()));
    }
    lastClickedObject = picked;
    multipleSelectionButtonReleased = false;
}

// ---------------------------------------------------------------- HUD buttons

void FactoryManager::OnShowBuildButtons() {
    if (G::O && G::O->Metrics) try {
            // Recorded only the first time the build window opens. A failing metrics call is
            // logged and the button still works.
            if (G::O->Metrics->GetVariable("first_build_workshop_window").number == 0) {
                G::O->Metrics->SetVariable<int>("first_build_workshop_window", 1);
                if (PlayerData* p = G::playerData()) p->UpdateServerData();
            }
        } catch (const std::exception& e) {
            engine::logWarning("first_build_workshop_window: {}", e.what());
        }
    // Moves the tutorial from step 3 to 4, the step in which CreateGhost puts the ghost on the
    // marker.
    if (TutorialGameplayController::tutorialInGameStep == 3) {
        TutorialGameplayController::HideSteps();
        ++TutorialGameplayController::tutorialInGameStep;
    }
    externalButtonWasPressed = true;
    delay = kButtonGuardSeconds;
    // While a ghost is being placed the window is not opened again; the tutorial step and the
    // button guard above still apply.
    if (inConstructionMode) return;
    RemoveBeltsToBuild();
    Deselect();
    GameEvents::constructionRequested.invoke(&gameObject());
    setMode(*this, HudMode::Main);
}

void FactoryManager::OnBuild() {
    Build();
    if (TutorialGameplayController::tutorialInGameStep == 5) {
        TutorialGameplayController::HideSteps();
        ++TutorialGameplayController::tutorialInGameStep;
    }
}

void FactoryManager::OnCancelBuild() {
    Cancel();
}

void FactoryManager::OnRemoveBuilding() {
    RemoveBuilding();
}

void FactoryManager::OnMoveBuilding() {
    MoveBuilding();
}

void FactoryManager::RemoveBudkaSelection() {
    // Does nothing when there is no world or no floor in it, so it can be called from outside the
    // factory scene.
    if (!engine::World::hasCurrent()) return;
    FactoryManager* fm = Find(engine::World::current());
    if (!fm) return;
    fm->RemoveBeltsToBuild();
    fm->Deselect();
    setMode(*fm, HudMode::Main);
    GameEvents::workshopNameHidden.invoke(&fm->gameObject());
}

// ---------------------------------------------------------------- demolition of one building

void BeltHandler::RemoveBuildingPublic(bool fromRotation) {
    RemoveBuilding(fromRotation);
}

// Tears a building down in a fixed order and queues the object for destruction last, since every
// step reads its members. With fromRotation set, the refund and the dust are left out, while
// tiles, items and links are still released.
void BeltHandler::RemoveBuilding(bool fromRotation) {
    // 1. Sub-modules first.
    auto removeSub = [](engine::Ref<WorkshopHandler>& s) {
        // Recurses so that a sub-module frees its own tiles, items and links. One already queued
        // for destruction is skipped and not torn down twice. Step 3 pays nothing for sub-module
        // types.
        if (BeltHandler* b = AsBelt(s); b && !b->gameObject().pendingDestroy()) b->RemoveBuilding(false);
    };
    if (beltType == WorkshopMotorAndSuspension) removeSub(submodule1);
    if (beltType == WorkshopBodyAndMotor || beltType == WorkshopSeatInstallation) {
        removeSub(submodule1);
        removeSub(submodule2);
    }
    if (beltType == WorkshopDashboard) {
        removeSub(submodule1);
        removeSub(submodule2);
        removeSub(submodule3);
    }
    // 2. The own tile is free again.
    if (CellSnapper* c = cellSnapper.get()) c->RenderOnOff(true);
    // 3. Refund.
    if (!fromRotation) {
        // The refund is half of a price that grows by half for each further placed station of the
        // same kind. With a build price of 100 and three stations standing, it goes 100, 150, 225
        // and pays 112; the next demolition pays 75 and the last one 50.
        if (dictID != 0 && !IsSubmodule(beltType)) {
            auto row = workshopRow(dictID);
            // A missing row makes the price 0, so the demolition goes ahead without a refund.
            std::int64_t p = row ? row->build_price : 0;
            bool first = true;
            for (BeltHandler* b : world().findObjectsOfType<BeltHandler>()) {
                if (b->dictID != dictID || !b->isPlaced || IsSubmodule(b->beltType)) continue;
                // Stations demolished earlier in the same mass delete may still be listed and must
                // not raise the price. This one is kept in the count even if it is queued already.
                if (b->gameObject().pendingDestroy() && b != this) continue;
                // One station is covered by the base price itself, so the first match is skipped.
                // Which one comes first does not matter, only how many there are.
                if (first) {
                    first = false;
                    continue;
                }
                // p + trunc(p x 0.5): the integer half truncates alike.
                p = addMoney(p, p / 2);
            }
            isPlaced = false;
            if (!::FactoryManager::inMovingMode)
                if (PlayerData* pd = G::playerData()) pd->changeMoney(p / 2, false);
        } else if (dictID == 0 && (beltType == Simple || beltType == Rotator) && isPlaced) {
            // Simple and Rotator pieces pay back half the simple belt price, whatever was paid for
            // them, and only once they were really placed.
            if (PlayerData* pd = G::playerData()) pd->changeMoney(simpleBeltPrice() / 2, false);
        }
    }
    // 4. An entrance tile's spawner stops once its first belt is gone.
    if (!adjacentOutput.empty())
        if (BeltHandler* up = adjacentOutput[0].get(); up && up->startingBelt)
            if (CellSnapper* c = cellSnapper.get())
                if (auto* spawner = c->gameObject().getComponent<Spawner>()) spawner->ActivateOnOff(false);
    // 5. Anchor tiles.
    for (auto& r : additionalCellSnappers)
        if (CellSnapper* c = r.get()) c->RenderOnOff(true);
    // 6. Items riding on it.
    try {
        // Walks backwards because entries disappear during the loop, and checks the index again
        // because RemoveFromLists can shrink this same list.
        for (std::size_t i = objectsOnBelt.size(); i-- > 0;) {
            if (i >= objectsOnBelt.size()) continue;
            BeltItem* item = objectsOnBelt[i].get();
            if (item) {
                std::erase_if(::FactoryManager::beltItems,
                              [item](const engine::Ref<BeltItem>& r) { return r.get() == item; });
                item->RemoveFromLists();
                world().destroy(item->gameObject());
            }
            // Removes the entry only if it is still there. With three items and i = 2, a list
            // already cut to two by RemoveFromLists fails the test and nothing else is erased; a
            // dead reference is still in place and goes here.
            if (i < objectsOnBelt.size()) objectsOnBelt.erase(objectsOnBelt.begin() + static_cast<long>(i));
        }
    } catch (const std::exception& e) {
        // The error is only logged, so the remaining steps still run. By now the tiles are free
        // and the refund is paid, and stopping here would leave the building standing and linked.
        engine::logError("RemoveBuilding 3 OBJECTS ON BELT FAILED: {}", e.what());
    }
    // 7. No station waits for a wrong part any more.
    for (BeltHandler* b : world().findObjectsOfType<BeltHandler>(true))
        if (b->isWrongPart) b->SetIsWrongPart(false, "", false);
    // 8. Unlink.
    TakeSnapshot();
    UnlinkFromNeighbours();
    ReleaseSnapshot();
    // 9.
    isPlaced = false;
    // 10. The dust outlives the building.
    if (!fromRotation) {
        engine::GameObject* parent = gameObject().parent();
        for (const char* name : {"Demolition2", "Demolition"})
            if (engine::GameObject* d = gameObject().findChild(name)) {
                // The dust is a child of the building and would vanish with it, so it is switched
                // on and handed to the building's parent before its own delayed destruction is
                // scheduled.
                d->setActive(true);
                d->setParent(parent, true);
                world().destroy(*d, 1.0);
            }
    }
    // 11.
    world().destroy(gameObject());
}
