// The process sequences of the stations that work on one item, and the helpers every sequence uses.
#include "engine/core/log.hpp"
#include "engine/math/angles.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/workshop_handler.hpp"
#include "game/player/player_data.hpp"
#include "game/player/quest_events.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

using engine::Ref;

namespace {

// An unset or vanished point gives the world origin, so a direction taken between two missing
// points comes out as zero, which faceAlong ignores.
glm::vec3 positionOf(const Ref<engine::GameObject>& point) {
    engine::GameObject* p = point.get();
    return p ? p->transform().position() : glm::vec3(0.0f);
}

// Only the first point of a path counts here; an empty path gives the world origin.
glm::vec3 firstPoint(const BeltHandler::Points& points) {
    return points.empty() ? glm::vec3(0.0f) : positionOf(points[0]);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

std::shared_ptr<MetricsTypes::buildings> WorkshopHandler::buildingRow() const {
    // Looks the station up by UID in the player's data. Missing player data and a missing row end
    // the same way: a warning and a null result, which countRun turns into "not counted".
    PlayerData* pd = G::playerData();
    auto row = pd ? pd->GetBuilding(UID) : nullptr;
    if (!row)
        engine::logWarning("Station '{}' (UID {}) has no buildings row: the run is not counted", name(), UID);
    return row;
}

// Adds one to the row's produced count, stores the row and returns the new total. Without a row or
// the metrics store nothing is changed and the result is empty, so callers can tell an uncounted
// run from a counted one.
std::optional<int> WorkshopHandler::countRun() {
    auto row = buildingRow();
    if (!row || !G::O || !G::O->Metrics) return std::nullopt;
    row->produced += 1;
    G::O->Metrics->UpdateRowData(row);
    return row->produced;
}

// The durability check receives the total with this run already in it, and is skipped for an
// uncounted run.
void WorkshopHandler::countRunAndCheck() {
    if (auto produced = countRun()) DurabilityCheck(*produced);
}

// Sends the item's stage and types as they are at this moment, so the sequences set them before
// calling. Without player data nothing is sent.
void WorkshopHandler::reportStage(const BeltItem& item, int carID) const {
    if (PlayerData* pd = G::playerData())
        pd->questEvent(item.stage, item.bodyType, item.suspensionType, item.engineType, 1, carID,
                       QuestEventType::StageReached);
}

// Looks up the price of the stage the item is about to reach: an item at stage 3 gets the price
// for stage 4. It therefore has to run before the stage is raised, or it would price one stage too
// far. When no price is found the old one stays.
void WorkshopHandler::applyPartPrice(BeltItem& item) const {
    if (auto price = lastPartPrice(item.itemID, item.stage + 1)) item.price = *price;
}

// Aims the item at the first output point of this station, or of the submodule given as via,
// without moving it. From (0, 0, 0) to an output at (3, 0, 4) the distance becomes 5. Since the
// distance is measured from the current position, the item must be in its final place first.
void WorkshopHandler::sendOn(BeltItem& item, WorkshopHandler* via) const {
    const WorkshopHandler& from = via ? *via : *this;
    const glm::vec3 out = firstPoint(from.output);
    item.currentWaypoint += 1;
    item.distanceToNextSection = glm::distance(item.transform().position(), out);
    item.destination = out;
}

// Takes an item off a lift, holder or placer and makes it a sibling of the station again.
void WorkshopHandler::putUnderStationParent(BeltItem& item) {
    item.gameObject().setParent(gameObject().parent(), true);
}

void WorkshopHandler::crossFade(const Ref<engine::Animator>& a, const std::string& state, float seconds) {
    if (engine::Animator* an = a.get()) an->crossFade(state, seconds);
}

void WorkshopHandler::crossFadeAll(const Animators& list, const std::string& state, float seconds) const {
    for (const auto& a : list)
        crossFade(a, state, seconds);
}

void WorkshopHandler::setSpeed(const Ref<engine::Animator>& a, float speed) {
    if (engine::Animator* an = a.get()) an->speed = speed;
}

engine::Animator* WorkshopHandler::animatorOf(const Ref<engine::GameObject>& object) {
    engine::GameObject* o = object.get();
    return o ? o->getComponent<engine::Animator>() : nullptr;
}

engine::Animator* WorkshopHandler::ownAnimator(BeltItem& item) {
    return item.gameObject().getComponent<engine::Animator>();
}

// Dead references are dropped in the same pass. The item is found by its address, so this is
// called before the item is destroyed.
void WorkshopHandler::removeFromBeltItems(const BeltItem* item) {
    if (!item) return;
    auto& list = FactoryManager::beltItems;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [item](const Ref<BeltItem>& r) { return !r || r.get() == item; }),
               list.end());
}

// An item is listed twice, on its station and in the shared list, and both entries go. The presses
// call this right before destroying the raw item.
void WorkshopHandler::removeItemFromStation(BeltItem& item) {
    objectsOnBelt.erase(std::remove_if(objectsOnBelt.begin(), objectsOnBelt.end(),
                                       [&item](const Ref<BeltItem>& r) { return !r || r.get() == &item; }),
                        objectsOnBelt.end());
    removeFromBeltItems(&item);
}

// Always hands back an object with a BeltItem. An unknown template name is logged and gives a bare
// object, and an object lacking the component gets one added, so callers need no null test.
BeltItem& WorkshopHandler::createItem(const std::string& resource) {
    engine::GameObject* object = nullptr;
    if (world().hasTemplate(resource)) {
        object = &world().instantiate(resource);
    } else {
        engine::logError("No item template named '{}': the station makes a bare item", resource);
        object = &world().createObject(resource);
    }
    if (auto* item = object->getComponent<BeltItem>()) return *item;
    return object->addComponent<BeltItem>();
}

// The height is dropped so that the item turns without tilting. A direction such as (0, 2, 0)
// leaves nothing to face, and normalizing it would divide by zero, so the rotation is kept.
void WorkshopHandler::faceAlong(BeltItem& item, const glm::vec3& direction) const {
    glm::vec3 flat{direction.x, 0.0f, direction.z};
    if (glm::length(flat) < 0.00001f) return;
    item.transform().setRotation(engine::lookRotation(glm::normalize(flat)));
}

bool WorkshopHandler::hasItem(const BeltItem& item) const {
    return std::any_of(objectsOnBelt.begin(), objectsOnBelt.end(),
                       [&item](const Ref<BeltItem>& r) { return r.get() == &item; });
}

void WorkshopHandler::setShown(const Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->setActive(shown);
}

// Closes the work on an item: a station accepting stage 3 leaves it at stage 4. The stage is
// written before reportStage, which reads it from the item. applyPartPrice has to be called
// earlier, as it counts from the old stage.
void WorkshopHandler::finishStage(BeltItem& item) {
    countRunAndCheck();
    item.stage = stagesToAccept + 1;
    item.UpdateItemStage(item.stage, false);
    reportStage(item);
}

// The item is hung under the first lift's Platform, if there is one. The calling sequence has to
// give it back with putUnderStationParent once the lift is down.
void WorkshopHandler::raiseOntoLift(BeltItem& item) {
    crossFadeAll(tertiaryAnimators, "Lift Up", 0.2f);
    if (engine::Animator* lift = tertiaryAnimators.empty() ? nullptr : tertiaryAnimators[0].get())
        if (engine::GameObject* platform = lift->gameObject().findChild("Platform"))
            item.gameObject().setParent(platform, true);
}

// Shared start of the three presses. The raw item's place is recorded because the item is
// destroyed before its product exists, and the product is then put there.
void WorkshopHandler::startPress(const BeltItem& item) {
    dummyCoordinates = item.transform().position();
    dummyRotationAngle = item.transform().localEulerAngles().y;
    processingInProgress = true;
    crossFadeAll(animators, "Start", 0.2f);
}

// ---------------------------------------------------------------------------------------------
// Single-item sequences

engine::Routine WorkshopHandler::BodyPress(Ref<BeltItem> item) {
    // Replaces the raw item with a new pressed one. The reference is taken by value and so lives
    // as long as the routine does; it can be tested after a wait even when the item has been
    // destroyed.
    if (animators.empty() || !item) co_return;
    startPress(*item);
    co_await waitFor(delaySeconds(productionDelay));

    if (!item) {
        processingInProgress = false;
        co_return;
    }
    // What the product needs from the raw item is copied out before the item is destroyed.
    const int keptStage = item->stage;
    const int keptID = item->itemID;
    const std::string keptPrefab = item->prefab;
    removeItemFromStation(*item);
    world().destroy(item->gameObject());
    // The run is counted here, but the durability check waits until the product is on its way and
    // the station is free.
    const std::optional<int> produced = countRun();
    // An item without an ID takes the station's product: with itemID 0 and productID 3 the result
    // is 3, which also makes it a four-door body below.
    const int id = keptID == 0 ? productID : keptID;
    // Priced for the stage after the raw item's; 1 is used when no price is found.
    const int price = lastPartPrice(id, keptStage + 1).value_or(1);
    const std::string resource = keptPrefab.empty() ? productPrefab : keptPrefab;
    BeltItem& made = createItem(resource);
    made.itemID = id;
    // The sequence adds the product to its belt itself, a few lines down, once its stage and
    // position are set.
    made.skipAddingToBelt = true;
    made.doors4 = id == 2 || id == 3;
    made.prefab = resource;
    made.price = price;
    made.stage = stagesToAccept + 1;
    made.UpdateItemStage(stagesToAccept + 1, true);
    SetItemPosition(made, dummyCoordinates);
    AddItemToBelt(&made);
    faceAlong(made, positionOf(centerPoint) - firstPoint(input));
    made.bodyType = productID;
    crossFadeAll(animators, "End", 0.2f);
    made.distanceToNextSection = 0.0f;
    // After the waits only this reference is used, because made would dangle if the product were
    // destroyed in the meantime.
    Ref<BeltItem> product(&made);
    co_await engine::wait(0.5);

    if (product) sendOn(*product);
    co_await engine::wait(0.5);

    processingInProgress = false;
    if (produced) DurabilityCheck(*produced);
    if (product) reportStage(*product);
}

engine::Routine WorkshopHandler::Welding(Ref<BeltItem> item) {
    if (animators.empty() || !item) co_return;
    processingInProgress = true;
    crossFadeAll(animators, "Start", 0.2f);
    // Runs before finishStage raises the stage, because the price is looked up for stage + 1.
    applyPartPrice(*item);
    co_await engine::wait(1.0);

    for (const auto& a : tertiaryAnimators)
        if (engine::Animator* an = a.get()) an->setEnabled(false);
    for (const auto& o : tertiaryObjects)
        setShown(o, false);
    if (!item) {
        processingInProgress = false;
        co_return;
    }
    // The stage is finished before the long delays, so the item already counts as welded while the
    // arms are still moving. Its body part is switched on at the very end.
    finishStage(*item);
    co_await waitFor(delaySeconds(productionDelay));

    crossFadeAll(animators, "End", 0.2f);
    co_await engine::wait(1.0);

    // Brings back the animators that were switched off earlier in the run; each is enabled first
    // and then given its state.
    for (const auto& a : tertiaryAnimators)
        if (engine::Animator* an = a.get()) {
            an->setEnabled(true);
            an->crossFade("SidewallAni", 0.0f);
        }
    EnableDisableSecondaryManipulators(true);
    co_await waitFor(delaySeconds(productionDelay2));

    EnableDisableSecondaryManipulators(false);
    // An item lost this late does not cut the run short: the arms finish and the station is freed
    // all the same.
    if (item) {
        item->EnableDisablePart("body", true);
        sendOn(*item);
    }
    co_await engine::wait(0.5);

    processingInProgress = false;
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::Assembly(Ref<BeltItem> item) {
    // Works through the car on the raised lift: bonnet and boot, then the front doors, then the
    // rear ones if it has four. The waits split each arm movement so that a part is switched on
    // partway through it, and the item is tested again before each use.
    if (animators.empty() || !item) co_return;
    processingInProgress = true;
    raiseOntoLift(*item);
    co_await engine::wait(1.0);
    co_await waitFor(delaySeconds(productionDelay));

    if (!item) {
        processingInProgress = false;
        co_return;
    }
    crossFade(animators[0], "Bonnet Start", 0.2f);
    if (!secondaryAnimators.empty()) crossFade(secondaryAnimators[0], "Boot Start", 0.2f);
    // Comes well before finishStage, while the item still has its old stage.
    applyPartPrice(*item);
    co_await engine::wait(1.7);

    if (item) {
        item->EnableDisablePart("bonnet", true);
        item->EnableDisablePart("boot", true);
    }
    co_await engine::wait(0.8);

    if (item)
        if (engine::Animator* own = ownAnimator(*item)) own->crossFade("Open", 0.2f);
    crossFade(animators[0], "Bonnet End", 0.2f);
    if (!secondaryAnimators.empty()) crossFade(secondaryAnimators[0], "Boot End", 0.2f);
    co_await engine::wait(1.0);
    co_await waitFor(delaySeconds(productionDelay2));

    if (!item) {
        processingInProgress = false;
        co_return;
    }
    // Copied out of the item because the rear arms need their end movement even if the item
    // disappears while they are working.
    const bool fourDoors = item->doors4;
    crossFadeAll(animators, "Door Front Start", 0.2f);
    if (fourDoors) crossFadeAll(secondaryAnimators, "Door Rear Start", 0.2f);
    co_await engine::wait(1.75);

    if (item) {
        item->EnableDisablePart("door-FL", true);
        item->EnableDisablePart("door-FR", true);
        if (fourDoors) {
            item->EnableDisablePart("door-RL", true);
            item->EnableDisablePart("door-RR", true);
        }
    }
    co_await engine::wait(0.75);

    crossFadeAll(animators, "Door Front End", 0.2f);
    if (fourDoors) crossFadeAll(secondaryAnimators, "Door Rear End", 0.2f);
    if (!item) {
        processingInProgress = false;
        co_return;
    }
    finishStage(*item);
    co_await engine::wait(1.0);

    crossFadeAll(tertiaryAnimators, "Lift Down", 0.2f);
    co_await engine::wait(2.0);

    // The item comes off the platform after the lift has had its two seconds to go down, and
    // before sendOn measures its distance to the output.
    if (item) {
        putUnderStationParent(*item);
        sendOn(*item);
    }
    co_await engine::wait(0.5);

    processingInProgress = false;
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::Wheels(Ref<BeltItem> item) {
    // Follows the same plan as Assembly, with the front wheels fitted by the main animators and
    // the rear ones by the secondary animators. The second delay lies between the two pairs.
    if (animators.empty() || !item) co_return;
    processingInProgress = true;
    raiseOntoLift(*item);
    co_await engine::wait(1.0);
    co_await waitFor(delaySeconds(productionDelay));

    if (!item) {
        processingInProgress = false;
        co_return;
    }
    applyPartPrice(*item);
    crossFadeAll(animators, "Start", 0.2f);
    co_await engine::wait(1.7);

    if (item) {
        item->EnableDisablePart("wheel-FL", true);
        item->EnableDisablePart("wheel-FR", true);
    }
    co_await engine::wait(0.8);

    crossFadeAll(animators, "End", 0.2f);
    co_await engine::wait(1.0);
    co_await waitFor(delaySeconds(productionDelay2));

    crossFadeAll(secondaryAnimators, "Start", 0.2f);
    co_await engine::wait(1.75);

    if (item) {
        item->EnableDisablePart("wheel-RL", true);
        item->EnableDisablePart("wheel-RR", true);
    }
    co_await engine::wait(0.75);

    // The arms are sent back before the loss test, so they return even when the car has gone.
    crossFadeAll(secondaryAnimators, "End", 0.2f);
    if (!item) {
        processingInProgress = false;
        co_return;
    }
    finishStage(*item);
    co_await engine::wait(1.0);

    crossFadeAll(tertiaryAnimators, "Lift Down", 0.2f);
    co_await engine::wait(2.0);

    if (item) {
        putUnderStationParent(*item);
        sendOn(*item);
    }
    co_await engine::wait(0.5);

    processingInProgress = false;
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::Painting(Ref<BeltItem> item) {
    if (animators.empty() || !item) co_return;
    const double d1 = delaySeconds(productionDelay);
    processingInProgress = true;
    // The car hangs on the rotating holders during the painting and returns to the station's
    // parent before it is sent on.
    if (engine::Animator* a = animators[0].get())
        if (engine::GameObject* cars =
                a->gameObject().findChild("rotating-holders-base/rotating-holders/Cars"))
            item->gameObject().setParent(cars, true);
    crossFade(animators[0], "Start", 0.2f);
    applyPartPrice(*item);
    setSpeed(animators[0], speedFor(5.0, d1));
    item->EnableDisablePart("shadow", false);
    // The delay is split in two so that the colour changes halfway: with a delay of 4 seconds the
    // car is painted after 2.
    co_await waitFor(d1 * 0.5);

    // Both names are built from the product name: prefab "sedan" and product "Red" give
    // "sedan/Red" and "hatchback/Red".
    if (item) item->PaintCar(item->prefab + "/" + productPrefab, "hatchback/" + productPrefab);
    co_await waitFor(d1 * 0.5);

    // Reset ahead of the loss test, so the animator does not keep the scaled speed if the car has
    // gone.
    setSpeed(animators[0], 1.0f);
    if (!item) {
        processingInProgress = false;
        co_return;
    }
    item->EnableDisablePart("shadow", true);
    countRunAndCheck();
    // Does the steps of finishStage by hand, because the overload check and the painting event
    // come between the stage change and the report.
    item->stage = stagesToAccept + 1;
    item->UpdateItemStage(item->stage, false);
    FactoryManager::CheckForOverload(4);
    item->colorType = productID;
    // The painting event carries the product ID in the place where reportStage passes the stage.
    if (PlayerData* pd = G::playerData()) pd->questEvent(productID, 0, 0, 0, 1, 0, QuestEventType::Painting);
    // Tested again because the overload check and the quest event run other code before the car is
    // used once more.
    if (item) {
        reportStage(*item);
        putUnderStationParent(*item);
    }
    crossFade(animators[0], "End", 0.2f);
    if (item) sendOn(*item);
    co_await engine::wait(1.5);

    processingInProgress = false;
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::EnginePress(Ref<BeltItem> item) {
    if (animators.empty() || !item) co_return;
    startPress(*item);
    co_await waitFor(delaySeconds(productionDelay));

    if (!item) {
        processingInProgress = false;
        co_return;
    }
    // Copied before the raw item is destroyed; the product takes over its ID and prefab name where
    // they are set.
    const int keptID = item->itemID;
    const std::string keptPrefab = item->prefab;
    removeItemFromStation(*item);
    world().destroy(item->gameObject());
    countRunAndCheck();
    const int id = keptID == 0 ? productID : keptID;
    const int price = lastPartPrice(id, 7).value_or(1);
    // The engine is a "hatchback" object that shows just a custom engine, while its prefab field
    // keeps the name inherited from the raw item or the station.
    BeltItem& made = createItem("hatchback");
    made.prefab = keptPrefab.empty() ? productPrefab : keptPrefab;
    made.price = price;
    made.stage = 7;
    made.itemID = id;
    made.skipAddingToBelt = true;
    made.ShowCustomEngine(productPrefab + "Solo");
    // The product is attached by hand, with both its handler and the station's list set, so that
    // the two agree.
    made.currentBeltHandler = Ref<BeltHandler>(this);
    objectsOnBelt.emplace_back(&made);
    // Made before the overload check, so that a product lost in that check is noticed and not
    // touched again.
    Ref<BeltItem> product(&made);
    FactoryManager::CheckForOverload(7);
    if (!product) {
        processingInProgress = false;
        co_return;
    }
    // Must precede reportStage, which sends the engine type along.
    product->engineType = productID;
    reportStage(*product);
    SetItemPosition(*product, dummyCoordinates);
    const glm::vec3 anchor = positionOf(anchorPoint);
    // The anchor gives x and z, the pressed item the height: an anchor at (5, 9, 2) and a recorded
    // height of 1 place the engine at (5, 1, 2). The test is needed because an unset anchor reads
    // as the origin.
    if (anchorPoint) SetItemPosition(*product, {anchor.x, dummyCoordinates.y, anchor.z});
    faceAlong(*product, positionOf(centerPoint) - firstPoint(input));
    crossFadeAll(animators, "End", 0.2f);
    product->distanceToNextSection = 0.0f;
    co_await engine::wait(1.0);

    if (product) sendOn(*product);
    co_await engine::wait(0.5);

    processingInProgress = false;
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::SuspensionPress(Ref<BeltItem> item) {
    // Runs like EnginePress, but makes a stage 5 chassis.
    if (animators.empty() || !item) co_return;
    startPress(*item);
    co_await waitFor(delaySeconds(productionDelay));

    if (!item) {
        processingInProgress = false;
        co_return;
    }
    const int keptID = item->itemID;
    const std::string keptPrefab = item->prefab;
    removeItemFromStation(*item);
    world().destroy(item->gameObject());
    countRunAndCheck();
    const int id = keptID == 0 ? productID : keptID;
    BeltItem& made = createItem("hatchback");
    made.prefab = keptPrefab.empty() ? productPrefab : keptPrefab;
    made.price = lastPartPrice(id, 5).value_or(1);
    made.stage = 5;
    made.itemID = id;
    made.ShowCustomChassis(productPrefab);
    SetItemPosition(made, dummyCoordinates);
    // Set before the shadow is chosen and the stage reported, since both read it. Type 1 gets its
    // own shadow; any other type, such as 2 or 3, shares "chassis23".
    made.suspensionType = productID;
    made.UpdateShadow(made.suspensionType == 1 ? "chassis1" : "chassis23");
    Ref<BeltItem> product(&made);
    reportStage(made);
    if (product) {
        faceAlong(*product, positionOf(centerPoint) - firstPoint(input));
        product->distanceToNextSection = 0.0f;
    }
    crossFadeAll(animators, "End", 0.2f);
    co_await engine::wait(0.5);

    if (product) sendOn(*product);
    co_await engine::wait(0.5);

    processingInProgress = false;
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::EngineAndSuspension(Ref<BeltItem> item) {
    // Joins the engine held in currentEngine to the suspension passed in. The suspension's item
    // goes on as stage 8 and takes the engine's type and price.
    if (animators.empty() || !currentEngine || !item) co_return;
    const double d1 = delaySeconds(productionDelay);
    const double d2 = delaySeconds(productionDelay2);
    processingInProgress = true;
    // The price grows in two steps: price2 first, then the part prices for stage 8. Both price
    // fields return to 0 at the end, so the next run does not add them again.
    item->price += price2;
    crossFade(animators[0], "Start", 0.2f);
    item->price += sumPartPrices(item->itemID, 8);
    const float speed = speedFor(3.5, d1);
    setSpeed(animators[0], speed);
    // Hiding the engine is a routine of its own that runs beside this one. Its delay follows the
    // animation speed: at speed 2 it is 0.5 seconds. With no production delay it is 0.
    startRoutine(HideEngine(currentEngine, d1 > 0.0 ? static_cast<float>(1.0 / speed) : 0.0f));
    co_await waitFor(d1);

    setSpeed(animators[0], 1.0f);
    // With the suspension gone, the engine's slot is opened and the prices cleared, as at the
    // normal end.
    if (!item) {
        processingInProgress = false;
        slot2Empty = true;
        price1 = price2 = 0;
        co_return;
    }
    countRunAndCheck();
    // The new stage is set before the overload checks for 7, the engine's stage, and 8, the one
    // just reached.
    item->stage = 8;
    FactoryManager::CheckForOverload(7);
    FactoryManager::CheckForOverload(8);
    if (item) {
        item->engineType = caughtEngineType;
        reportStage(*item);
        putUnderStationParent(*item);
    }
    crossFade(animators[0], "End", 0.2f);
    setSpeed(animators[0], speedFor(1.5, d2));
    co_await waitFor(d2);

    setSpeed(animators[0], 1.0f);
    // The arm hands the engine over when it leaves "Start"; a station without that arm does it here,
    // so no caught engine is left behind.
    if (currentEngine) UpdateEngineOnSuspension();
    if (item) sendOn(*item);
    co_await engine::wait(1.5);

    processingInProgress = false;
    slot2Empty = true;
    price1 = 0;
    price2 = 0;
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::FinalAssembly(Ref<BeltItem> item) {
    // Needs no animators: the car is pushed from the centre point towards the anchor while the
    // particles show. Count, price and stage are settled before the ride, so a car lost on the way
    // has still been counted.
    if (!item) co_return;
    const double d1 = delaySeconds(productionDelay);
    processingInProgress = true;
    for (const auto& p : secondaryParticles)
        setShown(p, true);
    countRunAndCheck();
    item->price += sumPartPrices(item->itemID, 10);
    item->stage = 10;
    if (PlayerData* pd = G::playerData())
        pd->questEvent(10, item->bodyType, item->suspensionType, item->engineType, 1, item->itemID,
                       QuestEventType::StageReached);
    float remaining = glm::distance(positionOf(centerPoint), positionOf(anchorPoint));
    // A ride of no time takes one frame.
    const float rideSeconds = d1 > 0.0 ? static_cast<float>(2.0 * d1) : engine::Time::kFixedStep;
    // With 6 units to go and a delay of 3 seconds the ride takes 6 seconds at 1 unit per second.
    // Where both points coincide the speed is 0 and the loop below is never entered.
    const float speed = remaining / rideSeconds;
    // Normalizing a zero vector would give invalid numbers. With a zero direction the car stands
    // still, yet the remaining distance still runs down and the loop ends.
    const glm::vec3 dir =
        glm::length(beltDirection) < 0.00001f ? glm::vec3(0.0f) : glm::normalize(beltDirection);
    while (remaining > 0.0f) {
        // Leaves the loop, not the routine, so that the particles are still switched off and the
        // station freed.
        if (!item) break;
        const float step = speed * world().time().deltaTime;
        MoveItem(*item, dir * step);
        // The last step may carry the car past the end by less than one frame's travel.
        remaining -= step;
        co_await engine::nextFrame();
    }

    if (item) {
        for (const char* part : {"glass", "spring-FL", "spring-FR", "spring-RL", "spring-RR"})
            item->EnableDisablePart(part, true);
        if (engine::Animator* own = ownAnimator(*item)) own->crossFade("Close", 0.2f);
    }
    co_await engine::wait(0.5);

    for (const auto& p : secondaryParticles)
        setShown(p, false);
    processingInProgress = false;
    if (item) sendOn(*item);
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::Scanner(Ref<BeltItem> item) {
    // The scan delay is shared by two animators working one after the other. A station with a
    // single animator still waits out the second half.
    if (animators.empty() || !item) co_return;
    const double half = delaySeconds(productionDelay) * 0.5;
    processingInProgress = true;
    if (engine::Animator* own = ownAnimator(*item)) own->crossFade("Open", 0.0f);
    co_await engine::wait(0.7);

    crossFade(animators[0], "Process", 0.0f);
    setSpeed(animators[0], speedFor(4.0, half));
    co_await waitFor(half);

    setSpeed(animators[0], 1.0f);
    if (animators.size() > 1) {
        crossFade(animators[1], "Process", 0.0f);
        setSpeed(animators[1], speedFor(4.0, half));
    }
    co_await waitFor(half);

    if (animators.size() > 1) setSpeed(animators[1], 1.0f);
    // Priced while the item still has its old stage; the stage is raised after the next wait.
    if (item) applyPartPrice(*item);
    co_await engine::wait(1.0);

    if (!item) {
        processingInProgress = false;
        co_return;
    }
    countRunAndCheck();
    item->stage = stagesToAccept + 1;
    reportStage(*item);
    EnableDisableSecondaryManipulators(true);
    co_await waitFor(delaySeconds(productionDelay2));

    EnableDisableSecondaryManipulators(false);
    if (item) {
        if (engine::Animator* own = ownAnimator(*item)) own->crossFade("Close", 0.0f);
        sendOn(*item);
    }
    co_await engine::wait(0.5);

    processingInProgress = false;
    co_await engine::nextFrame();
}

// ---------------------------------------------------------------------------------------------
// Elevators

engine::Routine WorkshopHandler::Elevator(Ref<BeltItem> item) {
    processingInProgress = true;
    // The lift ends, and the elevator frees itself, once its item is destroyed or taken off it.
    auto lost = [this, &item] { return !item || !hasItem(*item); };
    // Reparents the item only if it still hangs on one of the two placers, so an item that has
    // been moved elsewhere keeps its new parent. The return movement starts in either case.
    auto endLift = [this, &item] {
        if (BeltItem* it = item.get()) {
            engine::GameObject* parent = it->gameObject().parent();
            if (parent && (parent == carPlacer1.get() || parent == carPlacer2.get()))
                putUnderStationParent(*it);
        }
        startElevatorReturn();
    };
    if (lost()) {
        endLift();
        co_return;
    }
    // Kept because the placers change the item's height. If it came in at 1.2 and left the second
    // placer at 4.8, it is set back to 1.2 with x and z unchanged.
    const float height = item->transform().position().y;
    if (engine::GameObject* placer = carPlacer1.get()) item->gameObject().setParent(placer, true);
    crossFadeAll(animators, "Start", 0.2f);
    co_await engine::wait(1.7);

    if (lost()) {
        endLift();
        co_return;
    }
    if (engine::GameObject* placer = carPlacer2.get()) {
        // The item moves from the first placer to the second, so its position is set to the new
        // one before it is hung there.
        SetItemPosition(*item, placer->transform().position());
        item->gameObject().setParent(placer, true);
    }
    crossFadeAll(secondaryAnimators, "Start", 0.2f);
    co_await engine::wait(1.7);

    if (lost()) {
        endLift();
        co_return;
    }
    putUnderStationParent(*item);
    const glm::vec3 p = item->transform().position();
    SetItemPosition(*item, {p.x, height, p.z});
    sendOn(*item);
    // The lift is still in its end position here; this path clears the busy flag without starting
    // the return movement.
    processingInProgress = false;
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::ElevatorSecondPhase() {
    // Brings the lift back in the reverse order of Elevator, secondary animators first. The
    // station reads as busy for both movements, 1.7 + 1.7 = 3.4 seconds.
    processingInProgress = true;
    crossFadeAll(secondaryAnimators, "End", 0.2f);
    co_await engine::wait(1.7);

    crossFadeAll(animators, "End", 0.2f);
    co_await engine::wait(1.7);

    processingInProgress = false;
    co_await engine::nextFrame();
}
