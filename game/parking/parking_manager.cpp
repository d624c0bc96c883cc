/*
 * Lays out a car park as a square grid of cells, puts arriving cars on pairs of neighbouring cells
 * and turns drags on them into moves. The first enable builds the grid and its obstacles; after
 * that each handed-over car is scaled, given a random free pair with an open way out and perhaps
 * sent off at once by ParkingAttendant. Occupancy is not tracked as cars leave:
 * UpdateOccupiedPlacesByCars works it out again from car positions at each arrival. Meanwhile
 * update feeds SwipeHandler, which passes a finished drag to the car's controller and keeps the
 * camera still during it.
 */
#include "game/parking/parking_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/core/state_report.hpp"
#include "engine/input/input.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/random.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/parking/main_camera.hpp"
#include "game/parking/parking_car_controller.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {

using engine::GameObject;
using engine::Ref;

// Null both for a marker that is gone and for an object without the cell component.
ParkingFieldCell* cellOf(const Ref<GameObject>& marker) {
    GameObject* o = marker.get();
    return o ? o->getComponent<ParkingFieldCell>() : nullptr;
}

void eraseObject(std::vector<Ref<GameObject>>& list, const GameObject* object) {
    std::erase_if(list, [object](const Ref<GameObject>& r) { return r.get() == object; });
}

// The car parks that are enabled now: the state dump's "parking" section lists them by name.
std::vector<Ref<ParkingManager>>& dumped() {
    static std::vector<Ref<ParkingManager>> parks;
    return parks;
}
// Zero means that no section is registered; one section serves all listed car parks.
int dumpSection = 0;

void listInDump(ParkingManager& park) {
    dumped().emplace_back(&park);
    if (dumpSection != 0) return;
    dumpSection = engine::addStateSection("parking", [] {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (const Ref<ParkingManager>& p : dumped())
            if (const ParkingManager* listed = p.get())
                out[listed->gameObject().name()] = listed->StateDump();
        return out;
    });
}

void dropFromDump(const ParkingManager& park) {
    // References whose car park no longer exists go out in the same pass; otherwise they would
    // keep the list from becoming empty and the section from being removed.
    std::erase_if(dumped(), [&park](const Ref<ParkingManager>& p) { return !p || p.get() == &park; });
    if (!dumped().empty() || dumpSection == 0) return;
    engine::removeStateSection(dumpSection);
    dumpSection = 0;
}

nlohmann::ordered_json place(int x, int y) {
    return nlohmann::ordered_json::array({x, y});
}

nlohmann::ordered_json vec(glm::vec3 v) {
    return nlohmann::ordered_json::array({v.x, v.y, v.z});
}

} // namespace

// ---------------------------------------------------------------- life cycle

void ParkingManager::onEnable() {
    // Enabling again must not rebuild: GenerateObstacles would put a second set of obstacles on
    // top of the first.
    if (!fieldReady_) {
        fieldReady_ = true;
        InitField();
        GenerateObstacles();
    }
    carAtExit_ = GameEvents::finishedCarAtExit.subscribe([this](CarHandover& handover) {
        // A car that is already taken is left alone, because FitCarFromExit multiplies its sizes
        // and a second pass would scale it again.
        if (handover.taken || !handover.car || !isActiveAndEnabled()) return;
        FitCarFromExit(*handover.car);
        handover.taken = AddCar(*handover.car);
    });
    listInDump(*this);
}

void ParkingManager::start() {
    // The next car finds the car park that is shown now.
    parkingManager.reset();
    factoryManager = FactoryManager::Find(world());
}

void ParkingManager::update() {
    SwipeHandler();
}

void ParkingManager::onDisable() {
    carAtExit_.reset();
    // No update follows to see the finger lifted, so a camera switched off by a drag in progress
    // is given back here.
    EnableDisableCameraTouchController(true);
    ResetSwipe();
    newTouch = false;
    dropFromDump(*this);
}

// ---------------------------------------------------------------- the grid

std::string ParkingManager::CellKey(int x, int y) {
    // The separator keeps keys apart: (1, 11) gives "1:11" and (11, 1) gives "11:1", where bare
    // digits would both give "111".
    return std::to_string(x) + ":" + std::to_string(y);
}

// Indices off the grid, places without a marker and cells that are gone all give null, so callers
// may ask for x - 1 or y + 1 without a range check.
ParkingFieldCell* ParkingManager::Cell(int x, int y) const {
    auto it = gameField.find(CellKey(x, y));
    return it == gameField.end() ? nullptr : it->second.get();
}

std::vector<ParkingFieldCell*> ParkingManager::CellsNear(glm::vec3 position) const {
    // Occupancy and the state dump both use this list, so the dump shows a car on the same cells
    // that block an arrival. The distance counts height too.
    std::vector<ParkingFieldCell*> out;
    for (const auto& marker : activeField)
        if (ParkingFieldCell* c = cellOf(marker); c && glm::distance(position, c->position) <= kCarReach)
            out.push_back(c);
    return out;
}

void ParkingManager::InitField() {
    activeField.clear();
    activeFieldWOObstacles.clear();
    activeFieldObstacles.clear();
    obstacles.clear();
    gameField.clear();
    borderCells.clear();
    borderObstacles.clear();

    glm::vec3 anchor{0.0f};
    for (GameObject* o : world().findObjectsWithTag("Parking Cell")) {
        auto* cell = o->getComponent<ParkingFieldCell>();
        // The tag search covers the whole world; markers belonging to another car park are dropped
        // here.
        if (!cell || !o->isDescendantOf(gameObject())) continue;
        activeField.emplace_back(o);
        // The starting marker is grid place 0:0, from which the other places are measured. Without
        // one the grid starts at the world origin.
        if (cell->startingPoint) anchor = o->transform().position();
    }

    std::vector<GameObject*> filed;
    std::vector<std::string> missing;
    const int n = parkingDimension;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            // x grows along world +X and y along world -Z: place 2:3 lies two pitches right of the
            // anchor and three pitches towards -Z.
            const glm::vec3 at = anchor + glm::vec3(kCellPitch * x, 0.0f, -kCellPitch * y);
            ParkingFieldCell* found = nullptr;
            for (const auto& marker : activeField)
                if (glm::distance(marker->transform().position(), at) < kMarkerReach) {
                    found = cellOf(marker);
                    break;
                }
            if (!found) {
                missing.push_back(CellKey(x, y));
                continue;
            }
            gameField[CellKey(x, y)] = found;
            found->x = x;
            found->y = y;
            found->position = found->transform().position();
            filed.push_back(&found->gameObject());
            // The outer ring, from which roadblocks are drawn: for a full 6 by 6 grid, 20 of the
            // 36 cells.
            if (x == 0 || x == n - 1 || y == 0 || y == n - 1) borderCells.emplace_back(found);
        }
    if (!missing.empty())
        engine::logWarning(
            "{}: no cell marker for {} of the {} grid places (the first at {}); they count as closed", name(),
            missing.size(), n * n, missing.front());
    // A marker at no grid place is no cell of this car park.
    const auto stray = std::erase_if(activeField, [&filed](const Ref<GameObject>& m) {
        return std::find(filed.begin(), filed.end(), m.get()) == filed.end();
    });
    if (stray > 0) engine::logWarning("{}: {} cell markers lie at no grid place", name(), stray);
}

void ParkingManager::GenerateObstacles() {
    const int n = parkingDimension;
    if (!obstaclesPrefabs.empty() && !activeField.empty()) {
        std::vector<int> drawn;
        for (int i = 0; i < n; ++i) {
            const int index = engine::Random::rangeInt(0, static_cast<int>(activeField.size()));
            // Repeated draws are dropped, not replaced, so n is an upper limit: draws of 4, 9 and
            // 4 leave two obstacles.
            if (std::find(drawn.begin(), drawn.end(), index) == drawn.end()) drawn.push_back(index);
        }
        for (int index : drawn) {
            ParkingFieldCell* cell = cellOf(activeField[static_cast<std::size_t>(index)]);
            const auto& prefab = obstaclesPrefabs[static_cast<std::size_t>(
                engine::Random::rangeInt(0, static_cast<int>(obstaclesPrefabs.size())))];
            if (!world().hasTemplate(prefab.name)) {
                engine::logWarning("{}: no obstacle template '{}'", name(), prefab.name);
                continue;
            }
            GameObject& obstacle = world().instantiate(prefab, &gameObject());
            obstacle.transform().setPosition(cell->position);
            // The two flags live differently: isFree is rebuilt at each arrival, while
            // occupiedByObstalce stays and is what CheckForFreeExit reads.
            cell->isFree = false;
            cell->occupiedByObstalce = true;
        }
    }
    for (int i = 0; i < n && !borderCells.empty(); ++i) {
        const auto index =
            static_cast<std::size_t>(engine::Random::rangeInt(0, static_cast<int>(borderCells.size())));
        if (ParkingFieldCell* cell = borderCells[index].get())
            GenerateBorderObstacle(cell->x, cell->y, cell->position);
        // Taken out once drawn, so no border cell gets its roadblocks twice.
        borderCells.erase(borderCells.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Has to come after the obstacles are placed, since it sorts by the isFree they cleared.
    // Arriving cars draw from the first list; the second marks its cells as taken again after each
    // reset.
    for (const auto& marker : activeField)
        (cellOf(marker)->isFree ? activeFieldWOObstacles : activeFieldObstacles).push_back(marker);
}

void ParkingManager::GenerateBorderObstacle(int x, int y, glm::vec3 position) {
    const int n = parkingDimension;
    const bool side = x == 0 || x == n - 1;
    const bool end = y == 0 || y == n - 1;
    bool sideKind = side;
    bool endKind = end;
    if (side && end) {
        // A corner closes its row, its column or both.
        const bool both = engine::Random::rangeInt(0, 2) == 1;
        sideKind = both || engine::Random::rangeInt(0, 2) == 1;
        endKind = both || !sideKind;
    }
    auto roadblock = [&](glm::vec3 at, float yaw) {
        if (!world().hasTemplate(roadblockPrefab.name)) {
            engine::logWarning("{}: no roadblock template '{}'", name(), roadblockPrefab.name);
            return;
        }
        GameObject& block = world().instantiate(roadblockPrefab, &gameObject());
        block.transform().setPosition(at);
        glm::vec3 e = block.transform().localEulerAngles();
        // Added to the prefab's own angle, so a roadblock modelled at an angle keeps it.
        e.y += yaw;
        block.transform().setLocalEulerAngles(e);
    };
    if (sideKind) {
        const bool left = x == 0;
        roadblock(position + glm::vec3(left ? -kRoadblockOffset : kRoadblockOffset, 0.0f, 0.0f), 90.0f);
        // Recorded one step outside the grid, where CheckForFreeExit looks: with n = 6, a block
        // left of cell (0, 2) is stored at (-1, 2) and one right of (5, 2) at (6, 2).
        borderObstacles.push_back({left ? -1 : n, y, false});
    }
    if (endKind) {
        const bool top = y == 0;
        roadblock(position + glm::vec3(0.0f, 0.0f, top ? kRoadblockOffset : -kRoadblockOffset), 0.0f);
        borderObstacles.push_back({x, top ? -1 : n, false});
    }
}

// One open direction is enough. Parked cars do not count as closing a lane, since they can drive
// away; only obstacles, missing cells and roadblocks do. With n = 6, a horizontal car at (2, 4)
// and an obstacle at (0, 4), the way towards 0 is closed, but cells 2 to 5 are clear, so the
// result is true unless a roadblock stands at (6, 4).
bool ParkingManager::CheckForFreeExit(int x, int y, bool horizontalOrientation) const {
    const int n = parkingDimension;
    // A missing cell closes its lane like an obstacle.
    auto closed = [this](int cx, int cy) {
        const ParkingFieldCell* c = Cell(cx, cy);
        return !c || c->occupiedByObstalce;
    };
    auto roadblockAt = [this](int rx, int ry) {
        return std::any_of(borderObstacles.begin(), borderObstacles.end(),
                           [rx, ry](const ObstacleCell& o) { return o.x == rx && o.y == ry; });
    };
    // Along the car's row (horizontal) or column: first towards 0, then towards the far end.
    auto at = [&](int i) { return horizontalOrientation ? closed(i, y) : closed(x, i); };
    const int from = horizontalOrientation ? x : y;
    bool open = true;
    // Both scans start at the car's own cell, so an obstacle there closes both directions.
    for (int i = from; i >= 0 && open; --i)
        open = !at(i);
    if (open && !(horizontalOrientation ? roadblockAt(-1, y) : roadblockAt(x, -1))) return true;
    for (int i = from; i < n; ++i)
        if (at(i)) return false;
    return !(horizontalOrientation ? roadblockAt(n, y) : roadblockAt(x, n));
}

// ---------------------------------------------------------------- parking a car

bool ParkingManager::AddCar(GameObject& car) {
    // The remembered car park is used while it is active, otherwise one is searched for, so the
    // car may go to a different car park than the one that heard the event.
    ParkingManager* park = parkingManager.get();
    if (!park || !park->isActiveAndEnabled()) {
        park = car.world().findObjectOfType<ParkingManager>();
        parkingManager = park;
    }
    if (!park) return false;
    park->AddCarToParking(car);
    // True means that the car was dealt with, not that it was parked: with no place left
    // AddCarToParking destroys it, and the caller must not use it further.
    return true;
}

void ParkingManager::UpdateParkingLevel() {
    // Called without an object to ask for its world, so it does nothing while no world is current.
    if (!engine::World::hasCurrent()) return;
    ParkingManager* park = parkingManager.get();
    if (!park || !park->isActiveAndEnabled())
        park = engine::World::current().findObjectOfType<ParkingManager>();
    if (!park) return;
    parkingManager = park;
    if (FactoryManager* floor = park->factoryManager.get()) floor->UpdateParkingLevel();
}

void ParkingManager::FitCarFromExit(GameObject& car) {
    // Lengthwise along the columns, as the grid expects an arriving car.
    car.transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Its parts shrink about the car's centre; the car's own scale stays, and so does the size its
    // collider reports, which the stop distance of a move reads.
    for (GameObject* part : car.children()) {
        part->transform().localPosition *= kCarScale;
        part->transform().localScale *= kCarScale;
    }
    // The collider scales with the parts. MoveCarIE takes half the length of this size off its ray
    // distance, so an unscaled box would make the car stop too early.
    if (auto* box = car.getComponent<engine::BoxCollider>()) {
        box->centre *= kCarScale;
        box->size *= kCarScale;
    }
}

std::vector<Ref<GameObject>>
ParkingManager::UpdateOccupiedPlacesByCars(std::vector<Ref<GameObject>> candidates) {
    // The order matters: everything is freed first, then obstacles and cars take their cells back.
    // A car that has left therefore needs no clean-up of its own. The candidates come in by value,
    // so the permanent list stays whole.
    for (auto& [key, cell] : gameField)
        if (ParkingFieldCell* c = cell.get()) c->isFree = true;
    for (const auto& marker : activeFieldObstacles)
        if (ParkingFieldCell* c = cellOf(marker)) c->isFree = false;
    for (ParkingCarController* car : world().findObjectsOfType<ParkingCarController>())
        for (ParkingFieldCell* c : CellsNear(car->transform().position())) {
            c->isFree = false;
            eraseObject(candidates, &c->gameObject());
        }
    return candidates;
}

void ParkingManager::AddCarToParking(GameObject& car) {
    std::vector<Ref<GameObject>> candidates = UpdateOccupiedPlacesByCars(activeFieldWOObstacles);
    // Each pass removes the drawn cell whether it fits or not, so the loop ends after at most one
    // try per candidate. The orientation is drawn once per try as well, so a cell refused
    // lengthwise is not tried crosswise.
    while (!candidates.empty()) {
        const auto index =
            static_cast<std::size_t>(engine::Random::rangeInt(0, static_cast<int>(candidates.size())));
        const bool horizontal = engine::Random::rangeInt(0, 2) == 1;
        ParkingFieldCell* cell = cellOf(candidates[index]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
        if (!cell) continue;
        const int x = cell->x, y = cell->y;
        // Only the first neighbour the grid holds is tried.
        ParkingFieldCell* partner = horizontal ? Cell(x - 1, y) : Cell(x, y - 1);
        if (!partner) partner = horizontal ? Cell(x + 1, y) : Cell(x, y + 1);
        // The drawn cell needs no isFree test, because occupied ones were already taken out of the
        // candidates.
        if (partner && partner->isFree && CheckForFreeExit(x, y, horizontal)) {
            Park(car, *cell, *partner, horizontal);
            return;
        }
    }
    if (GameEvents::popupManagerRuns())
        GameEvents::popupRequested.invoke(&gameObject(), popup_request::ParkingFull{});
    world().destroy(car);
}

void ParkingManager::Park(GameObject& car, ParkingFieldCell& cell, ParkingFieldCell& partner,
                          bool horizontal) {
    auto* controller = car.getComponent<ParkingCarController>();
    if (controller) controller->setEnabled(true);
    // Halfway between the two cells: for (1, 3) and (2, 3) that is 1.5 pitches along X from the
    // anchor.
    car.transform().setPosition((cell.position + partner.position) * 0.5f + glm::vec3(0.0f, kCarLift, 0.0f));
    car.setParent(&gameObject(), true);
    if (world().hasTemplate("Demolition-Source"))
        world().instantiate("Demolition-Source").transform().setPosition(car.transform().position());
    if (horizontal) {
        glm::vec3 e = car.transform().localEulerAngles();
        // The car arrives facing along the columns, so a quarter turn lays it along the row.
        e.y += 90.0f;
        car.transform().setLocalEulerAngles(e);
    }
    cell.isFree = false;
    partner.isFree = false;
    // Last, because the attendant's ray starts from the car's final position and direction.
    if (controller) ParkingAttendant(*controller);
}

void ParkingManager::ParkingAttendant(ParkingCarController& car) {
    // The count runs 1, 2, 3 and back to 1: cars met at 1 and 2 are considered for a drive-off,
    // and the one met at 3 stays parked.
    if (parkmanCarNumber == 3) {
        parkmanCarNumber = 1;
        return;
    }
    const int before = parkmanCarNumber++;
    if (before != 1 && before != 2) return;
    const engine::Transform& t = car.transform();
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(world(),
                                  t.position() + glm::vec3(0.0f, ParkingCarController::kRayLift, 0.0f),
                                  t.forward(), kAttendantRay, engine::kAllLayers, hit))
        return;
    // An exit zone straight ahead sends the car forwards, anything else ahead sends it backwards.
    // If the ray meets nothing the car stays, although it has used up its number.
    car.MoveCarByManager(hit.object->compareTag("Parking Exit Zone"));
}

// ---------------------------------------------------------------- swipes

void ParkingManager::ResetSwipe() {
    xDelta = 0.0f;
    yDelta = 0.0f;
    selectedCar.reset();
    lastPosition = glm::vec2(0.0f);
    startPosition = glm::vec2(0.0f);
}

void ParkingManager::EnableDisableCameraTouchController(bool enabled) {
    engine::TouchCameraController* camera = parking::mainCamera(world());
    if (!camera) return;
    if (!enabled) {
        // Only a camera that was on is this car park's to switch back on.
        if (camera->enabled()) {
            camera->setEnabled(false);
            cameraSwitchedOff_ = true;
        }
    } else if (cameraSwitchedOff_) {
        camera->setEnabled(true);
        cameraSwitchedOff_ = false;
    }
}

void ParkingManager::SwipeHandler() {
    const engine::Pointer& pointer = engine::Input::instance().pointer();
    // The press ray looks through the car park's zones.
    const engine::LayerMask pressMask = ~engine::layerBit(kZoneLayer);
    auto carUnder = [&](glm::vec2 screen) -> ParkingCarController* {
        engine::RaycastHit hit;
        if (!parking::raycastScreen(world(), screen, pressMask, hit) ||
            !hit.object->compareTag("Parking Car"))
            return nullptr;
        return hit.object->getComponent<ParkingCarController>();
    };
    if (pointer.pressedThisTick()) {
        // Decided at the press and kept until the next one, so a press that began over the
        // interface does not turn into a swipe when the finger slides off it.
        pressIgnored_ = FactoryManager::areClicksLocked ||
                        (FactoryManager::isPointerOverUi && FactoryManager::isPointerOverUi());
        if (!pressIgnored_) {
            newTouch = true;
            // A press on a car takes the camera out of play for the drag; any other press leaves
            // it alone.
            EnableDisableCameraTouchController(carUnder(pointer.position()) == nullptr);
        }
    }
    // Locking clicks in mid-drag cancels the rest of that press, even if they are unlocked before
    // the finger is lifted.
    if (FactoryManager::areClicksLocked) pressIgnored_ = true;
    if (!pointer.held() || !newTouch || pressIgnored_) {
        // The drag that a press on a car kept off the camera is over.
        if (!pointer.held()) EnableDisableCameraTouchController(true);
        if (pressIgnored_) newTouch = false;
        ResetSwipe();
        return;
    }
    // Tried each frame until a car is found, so a drag that starts on the floor can still pick up
    // a car it crosses.
    if (!selectedCar) selectedCar = carUnder(pointer.position());
    const glm::vec2 at = pointer.position();
    // The zero vector that ResetSwipe stores stands for no position yet. Setting both points to
    // the current one makes the first frame's delta 0 and not a jump from the corner.
    auto unset = [](glm::vec2 v) { return glm::dot(v, v) < 1e-10f; };
    if (unset(startPosition)) startPosition = at;
    if (unset(lastPosition)) lastPosition = at;
    xDelta += at.x - lastPosition.x;
    yDelta += at.y - lastPosition.y;
    lastPosition = at;
    // Each axis is tested alone: with a limit of 50, a drag of (40, 40) goes on and one of (50, 0)
    // fires.
    if (std::abs(xDelta) < maxDelta && std::abs(yDelta) < maxDelta) return;
    // One swipe per press.
    if (ParkingCarController* car = selectedCar.get()) car->MoveCarWithSwipe(startPosition, lastPosition);
    ResetSwipe();
    // The rest of this press is ignored, even when no car was under it; the camera stays off until
    // the finger is lifted.
    newTouch = false;
}

// ---------------------------------------------------------------- the state dump

nlohmann::ordered_json ParkingManager::StateDump() const {
    using Json = nlohmann::ordered_json;
    Json cells = Json::array(), blocked = Json::array(), roadblocks = Json::array();
    for (const auto& marker : activeField)
        if (const ParkingFieldCell* c = cellOf(marker)) {
            cells.push_back(place(c->x, c->y));
            if (c->occupiedByObstalce) blocked.push_back(place(c->x, c->y));
        }
    for (const ObstacleCell& o : borderObstacles)
        roadblocks.push_back(place(o.x, o.y));
    Json parked = Json::array(), driving = Json::array();
    for (const ParkingCarController* car : gameObject().getComponentsInChildren<ParkingCarController>()) {
        // Cars whose controller is still off have not been parked yet and are left out.
        if (!car->enabled()) continue;
        const GameObject& o = car->gameObject();
        const auto* item = o.getComponent<BeltItem>();
        Json entry{{"name", o.name()}, {"price", item ? item->price : 0}};
        // A moving car is listed by position and signed speed, because the cells it passes over
        // change from frame to frame.
        if (car->isMoving) {
            entry["position"] = vec(o.transform().position());
            entry["speed"] = car->carCurrentSpeed;
            entry["exitRun"] = car->onExitRun();
            driving.push_back(std::move(entry));
            continue;
        }
        Json taken = Json::array();
        for (const ParkingFieldCell* c : CellsNear(o.transform().position()))
            taken.push_back(place(c->x, c->y));
        entry["cells"] = std::move(taken);
        parked.push_back(std::move(entry));
    }
    return Json{{"dimension", parkingDimension},   {"cells", std::move(cells)},
                {"obstacles", std::move(blocked)}, {"roadblocks", std::move(roadblocks)},
                {"cars", std::move(parked)},       {"driving", std::move(driving)}};
}
