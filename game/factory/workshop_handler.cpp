/*
 * Runs a conveyor station frame by frame. Items on its belt travel in two legs: at the centre an
 * item is dispatched to a process sequence or marks a slot of the parent station as filled, and at
 * the end of the second leg it is handed over. Multi-part stations start their join once their
 * slots are full, and some slots are filled by scanning for parts close to an anchor. While
 * processingInProgress is set, arrived items wait and no join starts. Wear, overload and upgrade
 * levels are handled here too.
 */
#include "game/factory/workshop_handler.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/core/station_ids.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/station_levels.hpp"
#include "game/player/player_data.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

bool isElevator(int type) {
    return type == BeltHandler::Elevator || type == BeltHandler::ElevatorX2;
}

glm::vec3 positionOf(const engine::Ref<engine::GameObject>& point) {
    engine::GameObject* p = point.get();
    return p ? p->transform().position() : glm::vec3(0.0f);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared rules

engine::WaitAwaiter WorkshopHandler::waitFor(double seconds) {
    return seconds > 0.0 ? engine::wait(seconds) : engine::nextFrame();
}

float WorkshopHandler::speedFor(double numerator, double seconds) {
    return seconds > 0.0 ? static_cast<float>(numerator / seconds) : 1.0f;
}

// The loop has no early exit because a later match must overwrite an earlier one: matching rows
// priced 100 and then 120 give 120, where sumPartPrices gives 220. Without a dictionary the result
// is the same as for no match.
std::optional<int> WorkshopHandler::lastPartPrice(int car, int stage, bool anyCar) {
    if (!G::O || !G::O->Dictionary) return std::nullopt;
    std::optional<int> price;
    for (const auto& row : G::O->Dictionary->GetTableData<DictTypes::Car_Parts>())
        if ((anyCar || row->Car == car) && row->Stage == stage) price = row->Price;
    return price;
}

int WorkshopHandler::sumPartPrices(int car, int stage, bool anyCar) {
    if (!G::O || !G::O->Dictionary) return 0;
    int sum = 0;
    for (const auto& row : G::O->Dictionary->GetTableData<DictTypes::Car_Parts>())
        if (row->Stage == stage && (anyCar || row->Car == car)) sum += row->Price;
    return sum;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

void WorkshopHandler::AdditionalAwakeActions() {
    if (dictID == StationID::Welding || dictID == StationID::Scanner)
        EnableDisableSecondaryManipulators(false);
    FactoryManager::workshopHandlers.push_back(ref<WorkshopHandler>());
    if (dictID != 0) PerformWithDelay(1.0f, [this] { DurabilityCheck(0); });
}

void WorkshopHandler::onDestroyed() {
    BeltHandler::onDestroyed();
    for (int i = static_cast<int>(objectsOnBelt.size()) - 1; i >= 0; --i) {
        if (BeltItem* item = objectsOnBelt[i].get()) {
            removeFromBeltItems(item);
            world().destroy(item->gameObject());
        }
    }
    objectsOnBelt.clear();
    auto& list = FactoryManager::workshopHandlers;
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [this](const engine::Ref<WorkshopHandler>& w) { return !w || w.get() == this; }),
        list.end());
    // The caught engine and the seat slot parts are carried by the station and go with it.
    for (auto* part : {&currentEngine, &seatManufacturing1, &seatManufacturing2}) {
        if (engine::GameObject* o = part->get()) {
            if (auto* item = o->getComponent<BeltItem>()) removeFromBeltItems(item);
            world().destroy(*o);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The per-frame step

void WorkshopHandler::update() {
    const float dt = world().time().deltaTime;
    // An active start delay skips the whole step, scans and joins included. An unplaced station
    // neither counts it down nor waits for it.
    if (startDelay > 0.0f && isPlaced) {
        startDelay -= dt;
        return;
    }
    stationMover(dt);
    // Must follow stationMover, which drops dead items and hands others over, and precede the seat
    // scan, which does nothing while this flag is set.
    isProcessingItem = !objectsOnBelt.empty() || processingInProgress;
    engineScanStep(dt);
    seatPartScanStep(dt);
    multiPartStart();
    // Another station raises this flag when it takes an item straight off the elevator's belt
    // (takeIntoSeatSlot). It is cleared before acting, so one request gives at most one return.
    if (returnElevatorBack) {
        returnElevatorBack = false;
        if (isElevator(beltType)) startElevatorReturn();
    }
}

bool WorkshopHandler::startElevatorReturn() {
    if (elevatorReturn_.running()) return false;
    elevatorReturn_ = startRoutine(ElevatorSecondPhase());
    return true;
}

void WorkshopHandler::stationMover(float dt) {
    objectsOnBelt.erase(std::remove_if(objectsOnBelt.begin(), objectsOnBelt.end(),
                                       [](const engine::Ref<BeltItem>& r) { return !r; }),
                        objectsOnBelt.end());
    // The walk goes backwards and checks the index again because a step can shrink the list:
    // DashboardSetReady, for one, clears it while this loop is still running.
    for (int i = static_cast<int>(objectsOnBelt.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(objectsOnBelt.size())) continue;
        engine::Ref<BeltItem> handle = objectsOnBelt[i];
        BeltItem* item = handle.get();
        if (!item) continue;
        if (!output.empty()) aimIfUnaimed(*item, positionOf(output[0]));
        // With 0.05 left, a speed of 2 and a frame of 0.05 s, the step is 0.1 and the rest becomes
        // -0.05. The item has then overshot, stops moving because the rest is negative, and is put
        // on its destination's x and z below.
        if (item->distanceToNextSection >= 0.0f && CanObjectMoveOnBelt(item)) {
            const float step = dt * beltSpeed;
            const glm::vec3 dir =
                glm::length(beltDirection) < 0.00001f ? glm::vec3(0.0f) : glm::normalize(beltDirection);
            MoveItem(*item, dir * step);
            item->distanceToNextSection -= step;
        }
        // The handle is tested again in case the item went away during the move. An arrived item
        // stays where it is for as long as processingInProgress is set.
        if (!handle || item->distanceToNextSection > 0.0f || processingInProgress) continue;

        glm::vec3 p = item->transform().position();
        SetItemPosition(*item, {item->destination.x, p.y, item->destination.z});
        // Waypoint 1 is the leg to the output; on any other the item has reached the centre. If
        // TryHandOver returns false, the item is tried again next frame while it still counts as
        // arrived.
        if (item->currentWaypoint == 1) {
            const bool wasElevator = isElevator(beltType);
            // The dashboard's middle pillar closes its console holder when the console leaves.
            const Animators closing =
                dictID == StationID::Dashboard && slotNumber == 2 ? tertiaryAnimators : Animators{};
            if (TryHandOver(*item, true, true)) {
                for (const auto& a : closing)
                    crossFade(a, "End", 0.0f);
                if (wasElevator) {
                    // Set before the return starts, so that an item arriving now is not dispatched
                    // onto a platform that is still on its way back.
                    processingInProgress = true;
                    startElevatorReturn();
                }
            }
        } else {
            if (dictID != StationID::MotorPress && centerPoint) {
                const glm::vec3 c = positionOf(centerPoint);
                p = item->transform().position();
                SetItemPosition(*item, {c.x, p.y, c.z});
            }
            dispatch(*item);
        }
    }
}

// The choice is made in three steps: elevators, then belt types, then dictID. Pillars must return
// before the last switch, since a pillar can carry the dictID of its station. Until something sets
// processingInProgress, a waiting item is dispatched again every frame.
void WorkshopHandler::dispatch(BeltItem& item) {
    engine::Ref<BeltItem> handle(&item);
    if (isElevator(beltType)) {
        sequence_ = startRoutine(Elevator(handle));
        return;
    }
    switch (beltType) {
    case WorkshopBodyAndMotorPillar:
        MotorAndBodySetReady();
        return;
    case WorkshopSeatInstallationPillar:
        SeatInstallingSetReady();
        return;
    case WorkshopDashboardPillar:
        DashboardSetReady(item);
        return;
    case WorkshopDashboardInstallingPillar:
        DashboardInstallingSetReady();
        return;
    case WorkshopMotorAndSuspensionMotorSide:
        return;
    default:
        break;
    }
    switch (dictID) {
    case 1:
        sequence_ = startRoutine(BodyPress(handle));
        break;
    case 2:
        sequence_ = startRoutine(Welding(handle));
        break;
    case 3:
        sequence_ = startRoutine(Assembly(handle));
        break;
    case 4:
        sequence_ = startRoutine(Painting(handle));
        break;
    case 5:
        sequence_ = startRoutine(EnginePress(handle));
        break;
    case 6:
        sequence_ = startRoutine(SuspensionPress(handle));
        break;
    // Because dispatch repeats for a waiting item, no other trigger is needed: the first call
    // after CheckForEngineNearby has cleared slot2Empty starts the run.
    case 7:
        // The suspension waits at the centre until an engine has been caught.
        if (!slot2Empty) sequence_ = startRoutine(EngineAndSuspension(handle));
        break;
    case 8:
        sequence_ = startRoutine(Wheels(handle));
        break;
    case 10:
        sequence_ = startRoutine(FinalAssembly(handle));
        break;
    case 13:
        sequence_ = startRoutine(Scanner(handle));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Sub-module readiness

void WorkshopHandler::MotorAndBodySetReady() {
    // Setting the flag holds the item on the pillar and stops further dispatches; the parent
    // starts its join from multiPartStart once both slots are filled. Any slotNumber other than 1
    // counts as slot 2.
    processingInProgress = true;
    if (WorkshopHandler* p = parentModule.get()) (slotNumber == 1 ? p->slot1Empty : p->slot2Empty) = false;
}

void WorkshopHandler::SeatInstallingSetReady() {
    MotorAndBodySetReady();
}

void WorkshopHandler::DashboardInstallingSetReady() {
    MotorAndBodySetReady();
}

void WorkshopHandler::DashboardSetReady(BeltItem& item) {
    processingInProgress = true;
    WorkshopHandler* p = parentModule.get();
    // Slots 1 and 3 count as filled at once, although their item hangs on the pillar for two more
    // seconds before DropItemIntoCauldron destroys it. The item of slot 2 is destroyed right away,
    // so its place and heading are saved in the parent first.
    if (slotNumber == 1 || slotNumber == 3) {
        if (p) (slotNumber == 1 ? p->slot1Empty : p->slot3Empty) = false;
        if (engine::GameObject* hang = pillar.get()) item.gameObject().setParent(hang, true);
        crossFadeAll(animators, "Start", 0.2f);
        startRoutine(DropItemIntoCauldron(engine::Ref<BeltItem>(&item)));
    } else if (slotNumber == 2) {
        if (p) {
            p->dummyCoordinates = item.transform().position();
            p->dummyRotationAngle = item.transform().localEulerAngles().y;
        }
        removeFromBeltItems(&item);
        objectsOnBelt.clear();
        world().destroy(item.gameObject());
        if (p) p->slot2Empty = false;
        crossFadeAll(animators, "End", 0.0f);
    }
}

engine::Routine WorkshopHandler::DropItemIntoCauldron(engine::Ref<BeltItem> item) {
    co_await engine::wait(2.0);
    if (BeltItem* it = item.get()) {
        removeFromBeltItems(it);
        world().destroy(it->gameObject());
    }
    objectsOnBelt.clear();
}

// ---------------------------------------------------------------------------------------------
// Proximity intake

void WorkshopHandler::engineScanStep(float dt) {
    // While the slot is taken the timer is not reset, so once it has run out, the first frame with
    // an empty slot scans at once.
    if (currentEngineCheckTimer <= engineCheckTime) {
        currentEngineCheckTimer += dt;
    } else if (isPlaced && beltType == WorkshopMotorAndSuspension && slot2Empty) {
        CheckForEngineNearby();
        currentEngineCheckTimer = 0.0f;
    }
}

void WorkshopHandler::seatPartScanStep(float dt) {
    if (isProcessingItem || isBroken) return;
    if (currentEngineCheckTimer <= engineCheckTime) {
        currentEngineCheckTimer += dt;
    } else if (isPlaced && beltType == WorkshopSeatManufacturing) {
        CheckForSeatPartsNearby();
        currentEngineCheckTimer = 0.0f;
    }
}

void WorkshopHandler::CheckForEngineNearby() {
    const glm::vec3 anchor = positionOf(anchorPoint);
    try {
        const auto snapshot = FactoryManager::beltItems;
        for (const auto& handle : snapshot) {
            BeltItem* item = handle.get();
            if (!item) continue;
            if (glm::distance(item->transform().position(), anchor) >= 2.0f) continue;
            // Only stage 7 is accepted. Another item closer than 2 units is reported as a wrong
            // part, but the search goes on, so an engine later in the list is still caught in the
            // same scan.
            if (item->stage != 7) {
                SetIsWrongPart(true, item->gameObject().name(), false);
                continue;
            }
            slot2Empty = false;
            price2 = item->price;
            caughtEngineType = item->engineType;
            // The holder must be read before currentBeltHandler is changed below. If the engine
            // stayed in its list, that belt could go on moving it against MoveEngineToDestination.
            if (BeltHandler* holder = item->currentBeltHandler.get()) {
                auto& list = holder->objectsOnBelt;
                list.erase(
                    std::remove_if(list.begin(), list.end(),
                                   [item](const engine::Ref<BeltItem>& r) { return !r || r.get() == item; }),
                    list.end());
            }
            removeFromBeltItems(item);
            currentEngine = item->gameObject().ref();
            item->currentBeltHandler = engine::Ref<BeltHandler>(this);
            const glm::vec3 c = positionOf(catchPoint);
            startRoutine(MoveEngineToDestination(currentEngine, {c.x, item->transform().position().y, c.z}));
            for (const auto& e : enginePrefabs)
                if (engine::GameObject* o = e.get()) o->setActive(o->name() == item->prefab);
            return;
        }
    } catch (const std::exception&) {
        engine::logError("CheckForEngineNearby ERROR");
    }
}

// Each scan takes in at most one part. The two slots need one item of stage 0 and one of stage
// 101, in either order: with stage 0 in slot 1, another stage 0 at slot 2 is a wrong part and a
// 101 is taken.
void WorkshopHandler::CheckForSeatPartsNearby() {
    const glm::vec3 anchor1 = positionOf(anchorPoint);
    const glm::vec3 anchor2 = positionOf(additionalInputPoint);
    auto stageIn = [](const engine::Ref<engine::GameObject>& slot) -> std::optional<int> {
        if (engine::GameObject* o = slot.get())
            if (auto* it = o->getComponent<BeltItem>()) return it->stage;
        return std::nullopt;
    };
    try {
        const auto snapshot = FactoryManager::beltItems;
        for (const auto& handle : snapshot) {
            BeltItem* item = handle.get();
            if (!item) continue;
            const glm::vec3 pos = item->transform().position();
            const bool rawKind = item->stage == 0 || item->stage == 101;
            if (slot1Empty && glm::distance(pos, anchor1) < 2.0f) {
                const auto other = slot2Empty ? std::nullopt : stageIn(seatManufacturing2);
                if (!rawKind || (other && *other == item->stage)) {
                    SetIsWrongPart(true, item->gameObject().name(), true);
                } else {
                    takeIntoSeatSlot(*item, 1);
                    return;
                }
            }
            // An item refused at slot 1 still gets this test, so a part within reach of both
            // points can end up in slot 2.
            if (slot2Empty && glm::distance(pos, anchor2) < 2.0f) {
                const auto other = slot1Empty ? std::nullopt : stageIn(seatManufacturing1);
                if (!rawKind || (other && *other == item->stage)) {
                    SetIsWrongPart(true, item->gameObject().name(), true);
                } else {
                    takeIntoSeatSlot(*item, 2);
                    return;
                }
            }
        }
    } catch (const std::exception&) {
        engine::logError("CheckForEngineNearby ERROR");
    }
}

void WorkshopHandler::takeIntoSeatSlot(BeltItem& item, int slot) {
    (slot == 1 ? slot1Empty : slot2Empty) = false;
    (slot == 1 ? seatManufacturing1 : seatManufacturing2) = item.gameObject().ref();
    if (BeltHandler* holder = item.currentBeltHandler.get()) {
        auto& list = holder->objectsOnBelt;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&item](const engine::Ref<BeltItem>& r) { return !r || r.get() == &item; }),
                   list.end());
        // The item leaves without the TryHandOver after which an elevator otherwise starts its
        // return, so the elevator is asked to do it in its own update.
        if (isElevator(holder->beltType)) holder->returnElevatorBack = true;
    }
    removeFromBeltItems(&item);
    const glm::vec3 c = positionOf(centerPoint);
    startRoutine(MoveEngineToDestination(item.gameObject().ref(), {c.x, item.transform().position().y, c.z}));
    if (engine::Animator* gate = animatorOf(slot == 1 ? slot1Gate : slot2Gate))
        gate->crossFade("Start", 0.2f);
}

// Moves in a straight line over half a second: at 0.25 s the object is halfway. The ref is
// resolved again each frame because the object can be destroyed between two frames.
engine::Routine WorkshopHandler::MoveEngineToDestination(engine::Ref<engine::GameObject> object,
                                                         glm::vec3 destination) {
    if (!object) co_return;
    const glm::vec3 start = object->transform().position();
    float timer = 0.0f;
    constexpr float kDuration = 0.5f;
    while (timer <= kDuration) {
        engine::GameObject* o = object.get();
        if (!o) co_return;
        o->transform().setPosition(start + (destination - start) * std::clamp(timer / kDuration, 0.0f, 1.0f));
        timer += world().time().deltaTime;
        co_await engine::nextFrame();
    }
}

engine::Routine WorkshopHandler::HideEngine(engine::Ref<engine::GameObject> object, float seconds) {
    co_await waitFor(seconds);
    if (engine::GameObject* o = object.get())
        if (auto* item = o->getComponent<BeltItem>()) item->DisableAllParts();
}

// The prefab name has to be read before the engine is destroyed, since it names the part to switch
// on in the car. With no caught engine nothing happens, and without exactly one entry on the belt
// the engine is removed but no part is shown.
void WorkshopHandler::UpdateEngineOnSuspension() {
    engine::GameObject* engineObject = currentEngine.get();
    if (!engineObject) return;
    std::string part;
    if (auto* e = engineObject->getComponent<BeltItem>()) part = e->prefab;
    removeFromBeltItems(engineObject->getComponent<BeltItem>());
    world().destroy(*engineObject);
    currentEngine.reset();
    if (objectsOnBelt.size() == 1)
        if (BeltItem* car = objectsOnBelt[0].get()) car->EnableDisablePart(part, true);
}

void AnimatorController::OnStateExit(engine::Animator& animator, const std::string& state) {
    if (state != "Start" || animator.gameObject().name() != "Balka") return;
    engine::GameObject* o = &animator.gameObject();
    // The station must sit exactly three parents above the "Balka" object. In a template with
    // another depth no WorkshopHandler is found there and the hook does nothing.
    for (int i = 0; i < 3 && o; ++i)
        o = o->parent();
    if (!o) return;
    if (auto* station = o->getComponent<WorkshopHandler>()) station->UpdateEngineOnSuspension();
}

int AnimatorController::Attach(engine::Animator& animator) {
    return animator.addStateExitListener(
        [](engine::Animator& a, const std::string& state) { AnimatorController::OnStateExit(a, state); });
}

// ---------------------------------------------------------------------------------------------
// Multi-part start

void WorkshopHandler::freeStaleSlots() {
    // multiPartStart calls this only while no run is in progress. A ref to a destroyed item counts
    // as nothing held. The slot and the pillar's processingInProgress are reset together: with the
    // flag left set, the next item on the pillar would not be dispatched.
    auto freeIfEmpty = [this](const engine::Ref<WorkshopHandler>& sub, bool& slotEmpty) {
        WorkshopHandler* s = sub.get();
        if (!s || slotEmpty) return;
        const bool holds = std::any_of(s->objectsOnBelt.begin(), s->objectsOnBelt.end(),
                                       [](const engine::Ref<BeltItem>& r) { return static_cast<bool>(r); });
        if (holds) return;
        slotEmpty = true;
        s->processingInProgress = false;
        // A wrong part that the player took away no longer blocks the station.
        if (isWrongPart) SetIsWrongPart(false, "", false);
    };
    freeIfEmpty(submodule1, slot1Empty);
    freeIfEmpty(submodule2, slot2Empty);
}

// Checked every frame, so the order in which the slots fill does not matter. The first test keeps
// a join from starting twice, which relies on the sequence setting processingInProgress.
void WorkshopHandler::multiPartStart() {
    if (processingInProgress) return;
    switch (beltType) {
    case WorkshopBodyAndMotor:
        freeStaleSlots();
        if (!slot1Empty && !slot2Empty) sequence_ = startRoutine(MotorAndBody());
        break;
    case WorkshopSeatInstallation:
        freeStaleSlots();
        if (!slot1Empty && !slot2Empty) sequence_ = startRoutine(SeatInstallation());
        break;
    case WorkshopDashboardInstalling:
        freeStaleSlots();
        if (!slot1Empty && !slot2Empty) sequence_ = startRoutine(DashboardInstallation());
        break;
    case WorkshopSeatManufacturing:
        // A slot part that was destroyed frees its slot.
        if (!slot1Empty && !seatManufacturing1) slot1Empty = true;
        if (!slot2Empty && !seatManufacturing2) slot2Empty = true;
        if (!slot1Empty && !slot2Empty) sequence_ = startRoutine(SeatManufacturing());
        break;
    // freeStaleSlots must not be called here: the dashboard pillars destroy their items soon after
    // filling their slots, so an empty pillar is normal and its slot would be freed by mistake.
    case WorkshopDashboard:
        if (!slot1Empty && !slot2Empty && !slot3Empty) sequence_ = startRoutine(Dashboard());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Durability and overload

void WorkshopHandler::DurabilityCheck(int currentProduced) {
    // A wrong part or an overload takes precedence over wear: SetIsOverloaded writes isBroken
    // itself, and a result from here would overwrite it.
    if (isWrongPart || isOverloaded) return;
    int count = currentProduced;
    if (count == 0 && UID != 0) {
        if (PlayerData* pd = G::playerData())
            if (auto row = pd->GetBuilding(UID)) count = row->produced;
    }
    // Pillars do not judge their own wear; the station copies its result to them through subs
    // below.
    if (IsPillar(beltType)) return;
    std::vector<WorkshopHandler*> subs;
    if (beltType == WorkshopBodyAndMotor || beltType == WorkshopSeatInstallation ||
        beltType == WorkshopDashboardInstalling || beltType == WorkshopDashboard) {
        for (auto* s : {&submodule1, &submodule2})
            subs.push_back(s->get());
        if (beltType == WorkshopDashboard) subs.push_back(submodule3.get());
    }
    // Reaching the limit is enough: with durability 50, a count of 49 still works and 50 breaks
    // the station. The repair steps run only on the change from broken to working.
    if (count < durability) {
        if (!isBroken) return;
        isBroken = false;
        if (engine::GameObject* sign = brokenSign.get()) {
            sign->setActive(false);
            GameEvents::stationRepaired.invoke(&gameObject());
        }
        for (auto* s : subs)
            if (s) s->isBroken = false;
        return;
    }
    isBroken = true;
    for (auto* s : subs)
        if (s) s->isBroken = true;
    if (engine::GameObject* sign = brokenSign.get()) {
        sign->setActive(true);
        if (G::O)
            if (auto* audio = G::O->SimpleAudioManager.get()) audio->PlayOneShot("Damage1");
        GameEvents::stationDamaged.invoke(&gameObject(), dictID);
    }
}

void WorkshopHandler::SetIsOverloaded(bool onOff) {
    isBroken = onOff;
    // Must be written before the check below, which returns at once while isOverloaded is set.
    isOverloaded = onOff;
    if (brokenSign && overloadSign) overloadSign->setActive(onOff);
    // Clearing the overload must not repair a station that is worn out.
    if (!onOff) DurabilityCheck(0);
}

// ---------------------------------------------------------------------------------------------
// Levels

void WorkshopHandler::UpdateLevelData() {
    if (!isPlaced) return;
    int l1 = 1, l2 = 1, l3 = 1;
    // Levels belong to the kind of station, not to the single building: the first row with this
    // dictID counts for all of them. No row, or a level of 0, counts as level 1.
    if (PlayerData* pd = G::playerData()) {
        for (const auto& w : pd->workshopsData) {
            if (w->workshop_dict_id != dictID) continue;
            l1 = std::max(1, w->slot1_level);
            l2 = std::max(1, w->slot2_level);
            l3 = std::max(1, w->slot3_level);
            break;
        }
    }
    if (UID == 0 || dictID == 0) return;
    if (auto r = StationLevelRow(dictID, l1)) productionDelay = r->slot1;
    const bool productStation = dictID == StationID::BodyPress || dictID == StationID::Painting ||
                                dictID == StationID::MotorPress || dictID == StationID::SuspensionPress;
    // The meaning of slots 2 and 3 depends on the station. With levels 2, 3 and 1, a product
    // station takes its durability from slot 2 of row 3 and ignores the third level; another
    // station takes productionDelay2 from there and its durability from slot 3 of row 1.
    if (productStation) {
        if (auto r = StationLevelRow(dictID, l2)) durability = r->slot2;
        if (PlayerData* pd = G::playerData())
            if (auto row = pd->GetBuilding(UID)) productID = row->product_dict_id;
    } else {
        if (auto r = StationLevelRow(dictID, l2)) productionDelay2 = r->slot2;
        if (auto r = StationLevelRow(dictID, l3)) durability = r->slot3;
        return;
    }
    if (dictID == StationID::MotorPress) engine::logInfo("Engine Press");
    if (dictID != StationID::BodyPress) engine::logInfo("UpdateLevelData productID: {}", productID);
    std::optional<std::string> name = StationProductName(dictID, productID);
    // A product without a name keeps the previous prefab, and a painting station then keeps the
    // paint it already shows.
    if (name) productPrefab = *name;
    if (dictID == StationID::Painting && name && BeltItem::applyTexture)
        if (engine::GameObject* paint = gameObject().findChild("Workshop/paint"))
            BeltItem::applyTexture(*paint, *name);
}

void WorkshopHandler::EnableDisableSecondaryManipulators(bool enable) {
    for (const auto& a : secondaryAnimators)
        if (engine::Animator* an = a.get()) an->setEnabled(enable);
    for (const auto& p : secondaryParticles)
        setShown(p, enable);
}
