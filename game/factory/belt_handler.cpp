/*
 * Moves items along the factory floor's buildings and keeps the links between those buildings.
 * Placing a building searches for neighbours whose connection points touch its own; the names run
 * against the flow, so adjacentInput holds the buildings fed by this one and adjacentOutput those
 * feeding it. Each frame update moves the carried items, with spacing checks against other items,
 * and TryHandOver passes an arrived item to adjacentInput[0], whose AddItemToBelt takes it over
 * and aims it. At an exit the same call sells the item instead. Items are also held in the shared
 * BeltItem list and SpacingGrid, so removals and moves must reach those as well.
 */
#include "game/factory/belt_handler.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/angles.hpp"
#include "engine/platform/random.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/core/station_ids.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/gate_controller.hpp"
#include "game/factory/spacing.hpp"
#include "game/player/player_data.hpp"
#include "game/player/quest_events.hpp"

#include "game/factory/workshop_handler.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace {

// The comparison is strict, so points exactly 1 apart do not link. AddItemToBelt uses the same
// limit to find the next building, so both must agree on what touches.
constexpr float kLinkDistance = 1.0f;

// A vector with almost no length gives zero instead of NaN. BlockedBy relies on this: an item
// without a direction probes its own position and so finds nothing ahead.
glm::vec3 safeNormalize(const glm::vec3& v) {
    float len = glm::length(v);
    return len < 0.00001f ? glm::vec3(0.0f) : v / len;
}

template <class T> bool contains(const std::vector<engine::Ref<T>>& list, const T* what) {
    return std::any_of(list.begin(), list.end(), [what](const engine::Ref<T>& r) { return r.get() == what; });
}

template <class T> void appendOnce(std::vector<engine::Ref<T>>& list, T* what) {
    if (!contains(list, static_cast<const T*>(what))) list.emplace_back(what);
}

template <class T> void eraseAll(std::vector<engine::Ref<T>>& list, const T* what) {
    std::erase_if(list, [what](const engine::Ref<T>& r) { return r.get() == what; });
}

bool anyPointWithin(const BeltHandler::Points& points, const glm::vec3& p, float maxDistance) {
    for (const auto& q : points)
        if (q && glm::distance(q->transform().position(), p) < maxDistance) return true;
    return false;
}

// Buildings ask for the floor controller as they are created, often thousands in one frame: the
// answer is kept, and a miss is remembered for the rest of the frame.
::FactoryManager* findFactoryManager(engine::World& world) {
    // The answer is shared by all buildings, so the world is compared before it is used: a manager
    // kept from another world is passed over and the search runs again.
    static engine::Ref<::FactoryManager> cached;
    static const engine::World* missWorld = nullptr;
    static long long missFrame = -1;
    if (::FactoryManager* fm = cached.get())
        if (&fm->world() == &world) return fm;
    // A miss counts only for the same world and the same frame, so a manager created later is
    // found by the next call in a later frame, such as the retry in start.
    if (missWorld == &world && missFrame == world.time().frameCount) return nullptr;
    ::FactoryManager* fm = world.findObjectOfType<::FactoryManager>();
    cached = fm;
    if (!fm) {
        missWorld = &world;
        missFrame = world.time().frameCount;
    } else {
        missWorld = nullptr;
    }
    return fm;
}

// Connection points of a building lie within this distance of its position.
constexpr float kMaxPointReach = 100.0f;

Settings* settings() {
    return G::O ? G::O->Settings.get() : nullptr;
}

} // namespace

// ---- kinds ----

bool BeltHandler::IsConveyor(int type) {
    return type == Simple || type == Rotator || type == TCross || type == Cross || type == CrossX3;
}

// The numbers are belt type values, so renumbering the enum would silently change which buildings
// count.
bool BeltHandler::IsSubmodule(int type) {
    return type == 13 || type == 21 || type == 22 || type == 24 || type == 26;
}

// The IsSubmodule list without 22. SetIsWrongPart uses it to decide whether a warning is passed on
// to the parent module.
bool BeltHandler::IsPillar(int type) {
    return type == 13 || type == 21 || type == 24 || type == 26;
}

// Null when this building is not a workshop, so the result needs a check before use.
WorkshopHandler* BeltHandler::AsWorkshop() {
    return dynamic_cast<WorkshopHandler*>(this);
}

BeltHandler* BeltHandler::AsBelt(const engine::Ref<WorkshopHandler>& w) {
    return w.get();
}

// Throws on a dead or empty handle instead of returning a made-up position. CanObjectMoveOnBelt
// catches this and holds the item for that frame.
glm::vec3 BeltHandler::PointPosition(const engine::Ref<engine::GameObject>& point) {
    engine::GameObject* p = point.get();
    if (!p) throw std::runtime_error("missing connection point");
    return p->transform().position();
}

float BeltHandler::SignedAngle(const glm::vec3& a, const glm::vec3& b) {
    if (glm::length(a) < 1e-6f || glm::length(b) < 1e-6f) return 0.0f;
    return engine::signedAngle(a, b, glm::vec3(0.0f, 1.0f, 0.0f));
}

// Sets the distance, target and direction together. The direction keeps its full length and its
// height part; readers normalise it, and AddItemToBelt flattens it afterwards.
void BeltHandler::AimItem(BeltItem& item, const glm::vec3& p) {
    glm::vec3 pos = item.transform().position();
    item.distanceToNextSection = glm::distance(pos, p);
    item.destination = p;
    item.currentDirecton = p - pos;
}

// Acts only on the exact kUnaimed marker, so a distance that is already counting down is not
// restarted. The direction is left as it was.
void BeltHandler::aimIfUnaimed(BeltItem& item, const glm::vec3& p) {
    if (item.distanceToNextSection != BeltItem::kUnaimed) return;
    item.distanceToNextSection = glm::distance(item.transform().position(), p);
    item.destination = p;
}

// Returns null both past the end and for a dead handle, which it erases on the way. Callers must
// loop from the back: erasing index 2 shifts only the later items, which have been visited
// already.
BeltItem* BeltHandler::liveItemAt(std::size_t i) {
    if (i >= objectsOnBelt.size()) return nullptr;
    BeltItem* item = objectsOnBelt[i].get();
    if (!item) objectsOnBelt.erase(objectsOnBelt.begin() + static_cast<long>(i));
    return item;
}

void BeltHandler::MoveItem(BeltItem& item, const glm::vec3& delta) {
    SetItemPosition(item, item.transform().position() + delta);
}

// Moves must go through here so that the spacing grid hears of the new position; setting the
// transform alone would leave the grid with the old one until it is next rebuilt.
void BeltHandler::SetItemPosition(BeltItem& item, const glm::vec3& position) {
    item.transform().setPosition(position);
    SpacingGrid::instance().moved(item, position);
}

// ---- lifecycle ----

void BeltHandler::onCreated() {
    // With several highlight effects the last live one supplies the default profile, which the
    // "green" case of ChangeHighlightProfile loads back into all of them.
    for (auto& h : highlightEffect)
        if (HighlightEffect* e = h.get()) defaultProfile = e->profile;
    if (engine::GameObject* d = gameObject().findChild("Demolition")) {
        demolition = d;
        d->setActive(false);
    }
    if (engine::GameObject* d = gameObject().findChild("Demolition2")) {
        demolition2 = d;
        d->setActive(false);
    }
    gameObject().setName(gameObject().name() + std::to_string(engine::Random::rangeInt(0, 1000000)));
    factoryManager = findFactoryManager(world());
    // Overwrites whatever speed the building had before. At 5 units a second, a frame of 0.02 s
    // moves an item 0.1 units.
    beltSpeed = 5.0f;
    // The snapshot is taken by each neighbour search when it needs it; one kept per building from
    // creation would cost memory growing with the square of the building count.
    AdditionalAwakeActions();
    InitEntranceGate();
}

void BeltHandler::start() {
    if (isEntrance || isExit || entranceID != -1) {
        FindCellSnapper();
        FindExitGate();
    }
    if (beltType == Rotator)
        RotatorPointsNew();
    else if (beltType == TCross)
        TCrossPointsNew();
    // Second attempt for buildings created before the floor controller existed.
    if (!factoryManager) factoryManager = findFactoryManager(world());
}

void BeltHandler::update() {
    switch (beltType) {
    case Simple:
        MoveItemsOnTheBelt();
        break;
    case Rotator:
        MoveItemsOnTheRotator();
        break;
    case TCross:
    case CrossX3:
        MoveItemsOnTheTCross();
        break;
    case Cross:
        MoveItemsOnTheCross();
        break;
    default:
        break;
    }
    float dt = world().time().deltaTime;
    if (entranceID != -1) EntranceMarkerRefresh(dt);
    if (isExit) ExitMarkerRefresh(dt);
    if (beltType == Cross && isPlaced) {
        // Dead handles go first, otherwise a destroyed item would keep the crossing marked busy.
        std::erase_if(objectsOnBelt, [](const engine::Ref<BeltItem>& r) { return !r; });
        // A crossing with nothing to feed also counts as busy, so TryHandOver on the building
        // before it keeps its items back until an outlet is linked.
        isProcessingItem = !objectsOnBelt.empty() || adjacentInput.empty();
    }
}

void BeltHandler::onDestroyed() {
    for (std::size_t i = objectsOnBelt.size(); i-- > 0;) {
        // The bound is checked again on each pass because destroying an item may run code that
        // shortens this list.
        if (i >= objectsOnBelt.size()) continue;
        engine::Ref<BeltItem> r = objectsOnBelt[i];
        if (BeltItem* item = r.get()) {
            // The item leaves the shared list and the grid is marked dirty before it is destroyed,
            // so that spacing checks do not go on finding it. Its link to this building is cut
            // first because the building is going too.
            eraseAll(BeltItem::List(), item);
            SpacingGrid::instance().markDirty();
            item->currentBeltHandler.reset();
            world().destroy(item->gameObject());
        }
        if (i < objectsOnBelt.size()) objectsOnBelt.erase(objectsOnBelt.begin() + static_cast<long>(i));
    }
    UnlinkFromNeighbours();
}

// ---- neighbours ----

void BeltHandler::TakeSnapshot() {
    beltHandlers.clear();
    for (BeltHandler* b : world().findObjectsOfType<BeltHandler>(true))
        beltHandlers.emplace_back(b);
}

void BeltHandler::ReleaseSnapshot() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity in
    // every placed building.
    std::vector<engine::Ref<BeltHandler>>().swap(beltHandlers);
}

// Removing dead handles moves the next live neighbour to the front, which matters because
// hand-over looks only at index 0.
void BeltHandler::PruneDeadNeighbours() {
    std::erase_if(adjacentInput, [](const engine::Ref<BeltHandler>& r) { return !r; });
    std::erase_if(adjacentOutput, [](const engine::Ref<BeltHandler>& r) { return !r; });
}

void BeltHandler::CheckPositionAndActivateBeltPublic() {
    CheckPositionAndActivateBelt();
}

void BeltHandler::CheckPositionAndActivateBelt() {
    EntranceStep();
    // Set before the search so that the building counts as part of the line from here on:
    // neighbour searches skip buildings that are not placed.
    isPlaced = true;
    FindAdjacentInputAndOutputForBelts();
    AfterNeighboursEntrance();
}

void BeltHandler::FindAdjacentInputAndOutputForBelts() {
    if (beltType == Cross || beltType == CrossX3) {
        CrossPoints();
        return;
    }
    // Turn platforms and T-crosses with dictID 0 leave here without links or a new beltDirection.
    if (!(beltType == Simple || beltType == Elevator || beltType == ElevatorX2 || dictID != 0)) return;

    TakeSnapshot();
    const glm::vec3 here = transform().position();
    for (auto& ref : beltHandlers) {
        BeltHandler* b = ref.get();
        // Ghosts and suggestions are not part of the line.
        if (!b || b == this || !b->enabled() || !b->isPlaced) continue;
        // Cheap rejection before points are compared: with each building's points within 100 of
        // its position, two that touch cannot stand much more than 200 apart.
        if (glm::distance(b->transform().position(), here) > 2.0f * kMaxPointReach) continue;
        if (!b->input.empty()) {
            for (std::size_t k = 0; k < output.size(); ++k) {
                if (!output[k]) continue;
                glm::vec3 o = output[k]->transform().position();
                // The size test limits how many neighbours can be linked. With one output, the
                // first match fills the list and a second is refused, since 1 <= 0 fails. With two
                // outputs, if only output[1] touches something, that neighbour lands at index 0,
                // so list indices do not follow point indices.
                if (anyPointWithin(b->input, o, kLinkDistance) && adjacentInput.size() <= k)
                    appendOnce(adjacentInput, b);
            }
        }
        if (!b->output.empty()) {
            for (std::size_t k = 0; k < input.size(); ++k) {
                if (!input[k]) continue;
                glm::vec3 in = input[k]->transform().position();
                if (anyPointWithin(b->output, in, kLinkDistance) && adjacentOutput.size() <= k)
                    appendOnce(adjacentOutput, b);
            }
        }
    }
    // Links back from the neighbour's side, so a belt laid later is also known to the one that was
    // there first. Only the first neighbour in each direction is linked back.
    if (!adjacentOutput.empty())
        if (BeltHandler* up = adjacentOutput[0].get()) appendOnce(up->adjacentInput, this);
    if (!adjacentInput.empty())
        if (BeltHandler* down = adjacentInput[0].get()) appendOnce(down->adjacentOutput, this);

    // Left unnormalised; its length is the distance between the two points, and MoveItemsOnTheBelt
    // normalises it.
    if (!output.empty() && !input.empty() && output[0] && input[0])
        beltDirection = output[0]->transform().position() - input[0]->transform().position();
    // Must follow the general case, because it replaces that result with the direction from the
    // centre to the output.
    if (dictID == StationID::SeatManufacturing && !output.empty() && output[0] && centerPoint)
        beltDirection = output[0]->transform().position() - centerPoint->transform().position();
    ReleaseSnapshot();
}

void BeltHandler::Unlink(const BeltHandler* other) {
    eraseAll(adjacentInput, other);
    eraseAll(adjacentOutput, other);
}

void BeltHandler::UnlinkFromNeighbours() {
    // Works on a copy, so the walk does not depend on the lists that Unlink edits.
    std::vector<engine::Ref<BeltHandler>> all = adjacentInput;
    all.insert(all.end(), adjacentOutput.begin(), adjacentOutput.end());
    // With a snapshot, also the buildings that linked to us without being linked back; without
    // one their handles to us read as null once we are gone and are pruned where read.
    all.insert(all.end(), beltHandlers.begin(), beltHandlers.end());
    for (auto& r : all)
        if (BeltHandler* b = r.get()) b->Unlink(this);
    adjacentInput.clear();
    adjacentOutput.clear();
}

// Demolition (RemoveBuildingPublic, RemoveBuilding) is defined with build mode, in build_mode.cpp.

// ---- selection, markers, rollers ----

void BeltHandler::SetSelectedOnOff(bool selected) {
    for (auto& h : highlightEffect)
        if (HighlightEffect* e = h.get()) e->setEnabled(selected);
    isSelected = selected;
    if (beltType == Cross || beltType == CrossX3)
        for (auto& a : entranceArrows)
            if (engine::GameObject* o = a.get()) o->setActive(selected);
}

void BeltHandler::ChangeHighlightProfile(const HighlightProfile& profile) {
    for (auto& h : highlightEffect)
        if (HighlightEffect* e = h.get()) e->LoadProfile(profile);
}

// "green" restores the building's own profile and any other name loads the red one. Without a
// valid default nothing changes, since the red could not be undone.
void BeltHandler::ChangeHighlightProfile(const std::string& name) {
    ::FactoryManager* fm = factoryManager.get();
    const HighlightProfile* red = fm ? &fm->glowRed : nullptr;
    for (auto& h : highlightEffect) {
        HighlightEffect* e = h.get();
        if (!e || !defaultProfile.valid) continue;
        if (name == "green")
            e->LoadProfile(defaultProfile);
        else if (red)
            e->LoadProfile(*red);
    }
}

void BeltHandler::ArrowsOnOff(bool enable) {
    if (engine::GameObject* a = arrows.get()) a->setActive(enable);
}

void BeltHandler::TurnOnOffBelts(bool enable) {
    for (auto& a : valikAnimators)
        if (engine::Animator* an = a.get()) an->setEnabled(enable);
    isActive = enable;
}

void BeltHandler::EnadbleOrDisableNextBelts(bool enable) {
    // A closed loop of belts would recurse for ever: walk it once.
    std::unordered_set<const BeltHandler*> seen;
    // Follows the flow downstream through straight belts. The first building of another kind is
    // switched as well, but the walk stops there.
    BeltHandler* b = this;
    while (b && b->beltType == Simple && seen.insert(b).second) {
        b->TurnOnOffBelts(enable);
        BeltHandler* next = b->adjacentInput.empty() ? nullptr : b->adjacentInput[0].get();
        if (next && next->beltType != Simple) next->TurnOnOffBelts(enable);
        b = next;
    }
}

// The timer limits this to about once a second. The arrows show while no live building is linked
// downstream; for an exit, ExitMarkerRefresh asks the same about upstream.
void BeltHandler::EntranceMarkerRefresh(float dt) {
    entranceChecker -= dt;
    if (entranceChecker > 0.0f) return;
    entranceChecker = 1.0f;
    if (!entranceIsLocked)
        if (engine::GameObject* m = exclamationMark.get()) {
            CellSnapper* c = cellSnapper.get();
            m->setActive(c && c->cellType == CellSnapper::Entrance);
        }
    ArrowsOnOff(adjacentInput.empty() || !adjacentInput[0]);
}

void BeltHandler::ExitMarkerRefresh(float dt) {
    exitChecker -= dt;
    if (exitChecker > 0.0f) return;
    exitChecker = 1.0f;
    ArrowsOnOff(adjacentOutput.empty() || !adjacentOutput[0]);
}

// ---- wrong part and acceptance ----

void BeltHandler::SetIsWrongPart(bool onOff, const std::string& partName, bool specialOverride) {
    // A repeated state returns early, so TryHandOver can report the same refusal every frame
    // without redoing the signs. Buildings with dictID 0 never take the warning.
    if (dictID == 0 || (dictID == StationID::SeatManufacturing && !specialOverride) || onOff == isWrongPart)
        return;
    isWrongPart = onOff;
    wrongPartName = onOff ? partName : "";
    if (brokenSign && overloadSign) overloadSign->setActive(onOff);
    if (IsPillar(beltType)) {
        if (BeltHandler* parent = AsBelt(parentModule)) {
            parent->isWrongPart = onOff;
            parent->wrongPartName = onOff ? partName : "";
            if (parent->brokenSign && parent->overloadSign) parent->overloadSign->setActive(onOff);
        }
    }
}

bool BeltHandler::CheckEntrranceItemForDualEntranceWorkshop(BeltItem* item) {
    BeltHandler* next = adjacentInput.empty() ? nullptr : adjacentInput[0].get();
    return CheckEntranceItemForMultiEntranceWorkshop(item, next);
}

// True means the item may enter. It is refused only when another slot of the same parent is full
// and its first item has the same stage: with stage 4 waiting in slot 2, a second stage 4 item is
// turned away from slot 1. A stage the slot does not accept also returns true, leaving that case
// to the stage test in TryHandOver.
bool BeltHandler::CheckEntranceItemForMultiEntranceWorkshop(BeltItem* item, BeltHandler* next) {
    if (!item || !next) return true;
    // An empty submodule or a dead first item gives false, which the callers treat as no conflict.
    auto firstStage = [](BeltHandler* sub, int& stage) {
        if (!sub || sub->objectsOnBelt.empty()) return false;
        BeltItem* first = sub->objectsOnBelt[0].get();
        if (!first) return false;
        stage = first->stage;
        return true;
    };
    BeltHandler* parent = AsBelt(next->parentModule);
    if (next->beltType == WorkshopBodyAndMotorPillar || next->beltType == WorkshopSeatInstallationPillar ||
        next->beltType == WorkshopDashboardInstallingPillar) {
        if (item->stage != next->stagesToAccept && item->stage != next->stagesToAccept2) return true;
        if (!parent) return true;
        bool siblingFull = next->slotNumber == 1 ? !parent->slot2Empty : !parent->slot1Empty;
        BeltHandler* sibling = AsBelt(next->slotNumber == 1 ? parent->submodule2 : parent->submodule1);
        int s = 0;
        if (siblingFull && firstStage(sibling, s) && s == item->stage) return false;
        return true;
    }
    if (next->beltType == WorkshopDashboardPillar) {
        if (item->stage != next->stagesToAccept && item->stage != next->stagesToAccept2 &&
            item->stage != next->stagesToAccept3)
            return true;
        if (!parent) return true;
        const bool empty[3] = {parent->slot1Empty, parent->slot2Empty, parent->slot3Empty};
        BeltHandler* subs[3] = {AsBelt(parent->submodule1), AsBelt(parent->submodule2),
                                AsBelt(parent->submodule3)};
        for (int slot = 1; slot <= 3; ++slot) {
            if (slot == next->slotNumber || empty[slot - 1]) continue;
            int s = 0;
            if (firstStage(subs[slot - 1], s) && s == item->stage) return false;
        }
    }
    return true;
}

bool BeltHandler::TryHandOver(BeltItem& item, bool multiEntrance, bool conveyorIncludesMerger) {
    // If the first link is dead, pruning lets a live neighbour behind it take its place in this
    // same call.
    if (!adjacentInput.empty() && !adjacentInput[0]) PruneDeadNeighbours();
    BeltHandler* next = adjacentInput.empty() ? nullptr : adjacentInput[0].get();
    if (!next) return false;
    bool free = !next->isProcessingItem;
    const bool bypass =
        next->stagesToAccept == 91 && ((item.stage == 9 && item.bodyType == 1) ||
                                       (item.stage == 90 && (item.bodyType == 1 || item.bodyType == 2)));
    // Conveyors take any stage. The comparison relies on enum order, so a new belt type numbered
    // at or below Cross would skip the stage test too.
    const bool conveyor = next->beltType <= Cross || (conveyorIncludesMerger && next->beltType == CrossX3);
    if (!bypass && !conveyor) {
        if (item.stage != next->stagesToAccept && next->stagesToAccept2 != -1 &&
            next->stagesToAccept2 != item.stage && next->stagesToAccept3 != -1 &&
            next->stagesToAccept3 != item.stage) {
            next->SetIsWrongPart(true, item.gameObject().name(), false);
            free = false;
        }
    }
    if (multiEntrance && !CheckEntranceItemForMultiEntranceWorkshop(&item, next)) {
        next->SetIsWrongPart(true, item.gameObject().name(), false);
        free = false;
    }
    if (!free || next->isBroken) return false;
    // Removed here before the next building adds it, so the item is never in both lists. The next
    // building may sell and destroy it, so the item must not be used after this call.
    eraseAll(objectsOnBelt, &item);
    next->AddItemToBelt(&item);
    return true;
}

// ---- hand-over into this building ----

void BeltHandler::AddItemToBelt(BeltItem* item) {
    if (!item) return;
    if (isExit) {
        SellAtExit(*item);
        return;
    }
    // The gate opens as the item enters the building before the exit, so it is already moving when
    // the item arrives; SellAtExit closes it again.
    if (!adjacentInput.empty())
        if (BeltHandler* next = adjacentInput[0].get())
            if (next->isExit)
                if (GateController* g = next->gateController.get()) g->GateOpenClose(true);
    if (beltType == WorkshopDashboardPillar && slotNumber == 2)
        for (auto& a : animators)
            if (engine::Animator* an = a.get()) an->crossFade("Start", 0.2f);

    objectsOnBelt.emplace_back(item);
    item->currentBeltHandler = this;

    // First aim, at the output. Turn platforms, crossings and stations aim again at their centre
    // below; without a centre point this aim stands.
    if (!output.empty() && output[0]) {
        glm::vec3 out0 = output[0]->transform().position();
        for (auto& r : adjacentInput) {
            BeltHandler* n = r.get();
            if (!n || !anyPointWithin(n->input, out0, kLinkDistance)) continue;
            item->nextBeltHandler = n;
            if (n->dictID == StationID::FinalAssembly && item->stage == 9 && item->bodyType == 1)
                item->stage = 90;
            break;
        }
        AimItem(*item, out0);
    }

    const float yaw = item->transform().eulerAngles().y;
    bool asStation = dictID != 0;
    if (beltType == Rotator) {
        item->startAngle = yaw;
        // The turn is relative to the yaw on arrival: 90 with a rotatorAngle of -90 ends at 0.
        item->endAngle = yaw + rotatorAngle;
        if (centerPoint) AimItem(*item, centerPoint->transform().position());
    }
    if (dictID == 0) {
        if (beltType == Cross) {
            // Marked busy at once rather than at the next update, so no second item can enter in
            // between. The next building chosen above is dropped as well.
            isProcessingItem = true;
            item->nextBeltHandler.reset();
        }
        if (beltType == Cross || beltType == TCross || beltType == CrossX3) {
            item->startAngle = yaw;
            item->endAngle = 0.0f;
            if (centerPoint) AimItem(*item, centerPoint->transform().position());
        } else if (beltType == Elevator || beltType == ElevatorX2) {
            // Elevators have dictID 0 but receive items like stations, heading for the centre
            // first.
            asStation = true;
        }
    }
    if (asStation) {
        if (centerPoint) AimItem(*item, centerPoint->transform().position());
        if (dictID == StationID::MotorPress) item->EnginePressAnimation();
    }
    // Comes after all the aiming, because AimItem writes the height back. Spacing probes therefore
    // look ahead level, while the remaining distance still includes any height difference.
    item->currentDirecton.y = 0.0f;
    item->currentWaypoint = 0;
}

void BeltHandler::SellAtExit(BeltItem& item) {
    PlayerData* player = G::playerData();
    if (item.stage == 0 && player)
        player->questEvent(0, item.bodyType, item.suspensionType, item.engineType, 1, item.itemID,
                           QuestEventType::StageReached);
    if (item.stage == 9 || item.stage == 10) {
        // Nine such items keep their price; the tenth brings the counter to 10, resets it and
        // sells for 0.
        if (++stage910Counter >= 10) {
            stage910Counter = 0;
            item.price = 0;
            GameEvents::popupRequested.invoke(&gameObject(), popup_request::DefectiveNotification{});
        }
    }
    // Copied because the item may be destroyed before the overload check needs its stage.
    const int stage = item.stage;
    eraseAll(BeltItem::List(), &item);
    SpacingGrid::instance().markDirty();
    eraseAll(objectsOnBelt, &item);
    item.currentBeltHandler.reset();
    item.nextBeltHandler.reset();
    const int draw = engine::Random::rangeInt(0, 100);
    const int salePercent = settings() ? settings()->salePercent : 10;

    // With no car park active the car is sold like any other item.
    CarHandover handover{&item.gameObject()};
    // With salePercent at 10, a draw of 11 or more offers a finished car to the listeners, while
    // 10 or less sells it directly. A car priced 0 is never offered.
    if (stage == 11 && draw > salePercent && item.price != 0)
        GameEvents::finishedCarAtExit.invoke(&gameObject(), handover);
    // If a listener took the car, it is neither paid for nor destroyed here, and the object lives
    // on outside the belts.
    if (!handover.taken) {
        std::int64_t price = player ? player->updateProfit(item.price) : item.price;
        ::FactoryManager::ShowFlyingCoin(world(), transform().position() + glm::vec3(0.0f, 7.0f, 0.0f), price,
                                         false);
        if (player) player->changeMoney(price, true);
        world().destroy(item.gameObject());
    }
    if (GateController* g = gateController.get()) g->GateOpenClose(false);
    ::FactoryManager::CheckForOverload(stage);
}

// ---- straight belt ----

void BeltHandler::MoveItemsOnTheBelt() {
    // An empty belt returns before its output point's handle is read (a cache miss per belt).
    if (objectsOnBelt.empty() || output.empty() || !output[0]) return;
    const float step = world().time().deltaTime * beltSpeed;
    const glm::vec3 dir = safeNormalize(beltDirection);
    // Runs from the back because both liveItemAt and a successful hand-over erase from this list.
    for (std::size_t i = objectsOnBelt.size(); i-- > 0;) {
        BeltItem* item = liveItemAt(i);
        if (!item) continue;
        // The output's world position costs two matrix products: only an unaimed item needs it.
        if (item->distanceToNextSection == BeltItem::kUnaimed)
            aimIfUnaimed(*item, output[0]->transform().position());
        if (item->distanceToNextSection >= 0.0f && CanObjectMoveOnBelt(item)) {
            MoveItem(*item, dir * step);
            item->distanceToNextSection -= step;
        }
        // With 0.04 left and a step of 0.1 the distance becomes -0.06, which counts as arrived. A
        // refused item stays at or below zero and tries the hand-over again each frame.
        if (item->distanceToNextSection <= 0.0f) {
            item->SetItemPositionToDestination();
            TryHandOver(*item, false, false);
        }
    }
}

// ---- spacing ----

float BeltHandler::MinimumItemSpacing(const BeltItem& first, const BeltItem& second) {
    // Stage 7 on either side halves the gap, so the result is the same whichever item asks.
    return first.stage == 7 || second.stage == 7 ? 3.5f : 7.0f;
}

bool BeltHandler::BlockedBy(BeltItem& item, const glm::vec3& pos, BeltItem& other,
                            const glm::vec3& otherPos) const {
    const float d = glm::distance(pos, otherPos);
    if (!(d < MinimumItemSpacing(item, other))) return false;
    // Where lanes meet, only the item farther from the output waits, and only while the other is
    // moving away from it. Two items therefore cannot hold each other up by this rule.
    if (beltType == TCross || beltType == WorkshopPainting || beltType == CrossX3) {
        const glm::vec3 out0 = PointPosition(output.empty() ? engine::Ref<engine::GameObject>() : output[0]);
        return glm::distance(pos, out0) > glm::distance(otherPos, out0) &&
               glm::distance(otherPos + safeNormalize(other.currentDirecton), pos) > d;
    }
    // Blocks only for items ahead. With another item 5 units in front, the probe 2 units on is 3
    // away, less than 5, so it blocks; with one 5 units behind, the probe is 7 away and the way is
    // free.
    return glm::distance(pos + 2.0f * safeNormalize(item.currentDirecton), otherPos) < d;
}

bool BeltHandler::CanMoveAllPairs(BeltItem& item, const glm::vec3& pos) {
    for (const auto& r : BeltItem::List()) {
        BeltItem* other = r.get();
        if (!other || other == &item) continue;
        if (BlockedBy(item, pos, *other, other->transform().position())) return false;
    }
    return true;
}

bool BeltHandler::CanMoveGrid(BeltItem& item, const glm::vec3& pos) {
    SpacingGrid& grid = SpacingGrid::instance();
    // The refresh must come before the lookup, so that items added or removed since the last one
    // are taken into account.
    grid.refresh(BeltItem::List(), world().time().frameCount);
    return !grid.anyNear(pos, [&](BeltItem& other) {
        return &other != &item && BlockedBy(item, pos, other, other.transform().position());
    });
}

bool BeltHandler::CanObjectMoveOnBelt(BeltItem* item) {
    if (!item) {
        engine::logWarning("BELT ITEM DOESN'T EXIST");
        return false;
    }
    try {
        const glm::vec3 pos = item->transform().position();
        BeltHandler* next = item->nextBeltHandler.get();
        // Between two straight belts only the items on this belt and the next can matter, which
        // spares the search over the whole floor. Items on a parallel belt close by are ignored.
        if (beltType == Simple && next && next->beltType == Simple) {
            const glm::vec3 ahead = pos + 3.0f * safeNormalize(item->currentDirecton);
            auto blocks = [&](const std::vector<engine::Ref<BeltItem>>& list) {
                for (const auto& r : list) {
                    BeltItem* c = r.get();
                    if (!c || c == item) continue;
                    glm::vec3 cp = c->transform().position();
                    float d = glm::distance(pos, cp);
                    if (d < MinimumItemSpacing(*item, *c) && glm::distance(ahead, cp) < d) return true;
                }
                return false;
            };
            return !blocks(objectsOnBelt) && !blocks(next->objectsOnBelt);
        }
        if (beltType == WorkshopMotorAndSuspension && item->stage == 6) return true;

        bool free = true;
        switch (spacingPath) {
        case SpacingPath::Grid:
            free = CanMoveGrid(*item, pos);
            break;
        case SpacingPath::AllPairs:
            free = CanMoveAllPairs(*item, pos);
            break;
        // Runs both searches, counts disagreements and acts on the all-pairs answer, so a grid
        // error shows in the counter without changing how items move.
        case SpacingPath::Verify: {
            free = CanMoveAllPairs(*item, pos);
            if (CanMoveGrid(*item, pos) != free) ++spacingMismatches;
            break;
        }
        }
        if (!free) return false;

        // Holds the item short of a busy station, within 10 units of it, instead of letting it run
        // up to the entrance. Items already inside that station are exempt.
        if (!BeltItem::List().empty() && next &&
            (next->dictID == StationID::SeatManufacturing || next->dictID == StationID::Dashboard) &&
            next->isProcessingItem && next != item->currentBeltHandler.get() &&
            glm::distance(pos, next->transform().position()) < 10.0f)
            return false;
        return true;
    } catch (const std::exception& e) {
        engine::logError("CanObjectMoveOnBelt ERROR");
        return false;
    }
}
