// The sequences of the stations that join several items into one.
#include "engine/core/log.hpp"
#include "engine/math/angles.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/workshop_handler.hpp"
#include "game/player/player_data.hpp"

#include <glm/geometric.hpp>

using engine::Ref;

namespace {

// Skips references whose item has gone away, so the result is the first live item. Null stands
// both for a missing module and for a belt without live items.
BeltItem* firstItem(WorkshopHandler* module) {
    if (!module) return nullptr;
    for (const auto& r : module->objectsOnBelt)
        if (BeltItem* it = r.get()) return it;
    return nullptr;
}

// An unset or vanished point reads as the world origin. A caller that has to tell the two apart
// must test the reference itself.
glm::vec3 positionOf(const Ref<engine::GameObject>& point) {
    engine::GameObject* p = point.get();
    return p ? p->transform().position() : glm::vec3(0.0f);
}

glm::vec3 firstPoint(const BeltHandler::Points& points) {
    return points.empty() ? glm::vec3(0.0f) : positionOf(points[0]);
}

void setPillar(WorkshopHandler* module, bool shown) {
    if (module)
        if (engine::GameObject* p = module->pillar.get()) p->setActive(shown);
}

} // namespace

void WorkshopHandler::showRenderer(WorkshopHandler& module, bool shown) {
    if (auto* r = module.gameObject().getComponent<engine::SpriteRenderer>()) r->visible = shown;
}

void WorkshopHandler::raiseWrongPart(const BeltItem& item) {
    SetIsWrongPart(true, item.gameObject().name(), false);
}

// Works out which submodule carries the main part and which the joining part, so that a sequence
// runs the same whichever side each part arrived on. With stage 4 as first and 8 as second, a
// chassis on submodule1 and a body on submodule2 give first = body, working = submodule2, other =
// submodule1 and otherSlot = 1. otherSlot is the number of the slot the second part came in by.
std::optional<WorkshopHandler::Roles> WorkshopHandler::resolveRoles(bool (*isFirst)(int stage),
                                                                    int secondStage) {
    WorkshopHandler* s1 = submodule1.get();
    WorkshopHandler* s2 = submodule2.get();
    BeltItem* a = firstItem(s1);
    BeltItem* b = firstItem(s2);
    // A slot whose item went away is freed by the per-frame step.
    if (!a || !b) return std::nullopt;
    Roles roles;
    // The a != b test keeps one item listed by both submodules from being joined with itself.
    if (a != b && isFirst(a->stage) && b->stage == secondStage) {
        roles = {Ref<BeltItem>(a), Ref<BeltItem>(b), s1, s2, 2};
        return roles;
    }
    if (a != b && isFirst(b->stage) && a->stage == secondStage) {
        roles = {Ref<BeltItem>(b), Ref<BeltItem>(a), s2, s1, 1};
        return roles;
    }
    // Two items of one kind, or a stage this station does not join: the part that does not fit waits.
    const bool aFits = isFirst(a->stage) || a->stage == secondStage;
    // One part is reported per call. With two stage 4 bodies at the body station a fits, so b is
    // reported; when neither fits, a is reported first.
    raiseWrongPart(aFits ? *b : *a);
    return std::nullopt;
}

// Frees the station and both sides after a join. Null is accepted for either side, because the
// sequences pass references that may have died during a wait. The belt lists are left alone, so a
// caller clears those itself.
void WorkshopHandler::finishJoin(WorkshopHandler* working, WorkshopHandler* other) {
    if (working) working->processingInProgress = false;
    if (other) other->processingInProgress = false;
    processingInProgress = false;
    slot1Empty = true;
    slot2Empty = true;
}

// ---------------------------------------------------------------------------------------------

engine::Routine WorkshopHandler::MotorAndBody() {
    // Joins a stage 4 body with a stage 8 chassis into one stage 9 car. The body's item survives
    // and becomes the car; the chassis gives its types, price and position and is then destroyed.
    // The body's side does the work, and the car leaves through the chassis's side.
    auto roles = resolveRoles([](int s) { return s == 4; }, 8);
    if (!roles) co_return;
    const double d1 = delaySeconds(productionDelay);
    const double d2 = delaySeconds(productionDelay2);
    // Set before the first co_await, so the station already reads as busy whenever other code gets
    // to run.
    processingInProgress = true;
    Ref<BeltItem> body = roles->first;
    Ref<BeltItem> chassis = roles->second;
    Ref<WorkshopHandler> working(roles->working);
    Ref<WorkshopHandler> other(roles->other);

    // Kept so that a chassis that goes away mid-run gives the body back unchanged.
    const int bodyStage = body->stage;
    const int bodyPrice = body->price;
    body->stage = 9;
    body->suspensionType = chassis->suspensionType;
    body->engineType = chassis->engineType;
    // The sum is kept in double until the factor is applied, then cut to a whole number. Without a
    // matching factor row the plain sum stands.
    double price = static_cast<double>(body->price) + static_cast<double>(chassis->price);
    if (G::O && G::O->Dictionary)
        for (const auto& f : G::O->Dictionary->GetTableData<DictTypes::Car_price_factor>())
            if (f->body == body->bodyType && f->suspention == body->suspensionType &&
                f->motor == body->engineType) {
                // The coefficient is a percentage: parts of 1000 and 500 with a coefficient of 150
                // give 1500 * 1.5 = 2250. The break lets one row at most count.
                price *= f->coefficient / 100.0;
                break;
            }
    body->price = static_cast<int>(price);
    showRenderer(*working, true);
    setPillar(working.get(), true);
    showRenderer(*other, false);
    setPillar(other.get(), false);
    // From here the body is on no list of its side and is held by the sequence's own reference;
    // abandon puts it back with AddItemToBelt.
    working->objectsOnBelt.clear();
    if (!working->animators.empty()) {
        crossFade(working->animators[0], "Start", 0.0f);
        setSpeed(working->animators[0], speedFor(3.5, d1));
    }
    // The test keeps a delay of 0 from dividing by zero; the wait is then 0.
    co_await waitFor(d1 > 0.0 ? 1.5 / d1 : 0.0);

    // Undoes the join when a participant is lost during a wait: stage and price return to the kept
    // values, and the body goes back to the station's parent and the working side's belt. If the
    // body itself is gone, just the busy flag of this station is cleared. The slot flags stay as
    // they are.
    auto abandon = [&]() {
        if (BeltItem* car = body.get()) {
            car->stage = bodyStage;
            car->price = bodyPrice;
            putUnderStationParent(*car);
            if (WorkshopHandler* w = working.get()) {
                w->processingInProgress = false;
                w->AddItemToBelt(car);
            }
        }
        processingInProgress = false;
    };
    // Objects can be destroyed while the sequence is suspended, so the references are tested again
    // after a wait before they are dereferenced.
    if (!body || !chassis || !working || !other) {
        abandon();
        co_return;
    }
    // The body hangs under CarPlacer from here on, so both later ways out have to call
    // putUnderStationParent, abandon included.
    if (engine::GameObject* placer = working->gameObject().findChild("pillar-rot/CarPlacer"))
        body->gameObject().setParent(placer, true);
    body->transform().translate({0.0f, 0.5f, 0.0f});
    body->EnableDisablePart("shadow", false);
    co_await waitFor(d1);

    // The speed is reset before the loss test, so that an abandoned run does not leave the
    // animator at the scaled speed.
    if (working && !working->animators.empty()) setSpeed(working->animators[0], 1.0f);
    if (!body || !chassis || !working || !other) {
        abandon();
        co_return;
    }
    putUnderStationParent(*body);
    std::string enginePart, suspensionPart;
    // Finds the names of the parts to switch on: stage 7 rows are matched by engine type, stage 6
    // rows by suspension type. The scan stops once both names are known. A row without a Pic
    // leaves the name empty, and the loop below skips empty names.
    if (G::O && G::O->Dictionary)
        for (const auto& row : G::O->Dictionary->GetTableData<DictTypes::Car_Parts>()) {
            if (row->Stage == 7 && row->Car == body->engineType) enginePart = row->Pic.value_or("");
            if (row->Stage == 6 && row->Car == body->suspensionType) suspensionPart = row->Pic.value_or("");
            if (!enginePart.empty() && !suspensionPart.empty()) break;
        }
    for (const std::string& part :
         {suspensionPart, enginePart, std::string("shadow"), std::string("wheel-FL"), std::string("wheel-FR"),
          std::string("wheel-RL"), std::string("wheel-RR")})
        if (!part.empty()) body->EnableDisablePart(part, true);
    body->UpdateShadow("simple");
    // The car takes the chassis's place, so this has to come before the chassis is destroyed.
    SetItemPosition(*body, chassis->transform().position());
    // The chassis leaves the shared list and its side's list first, so that neither keeps a
    // reference to a destroyed object.
    removeFromBeltItems(chassis.get());
    other->objectsOnBelt.clear();
    world().destroy(chassis->gameObject());
    countRunAndCheck();
    // 8 and 4 are the stages the two parts arrived with; both have one item fewer now.
    FactoryManager::CheckForOverload(8);
    FactoryManager::CheckForOverload(4);
    if (body) reportStage(*body);
    if (!working->animators.empty()) {
        crossFade(working->animators[0], "End", 0.0f);
        setSpeed(working->animators[0], speedFor(1.2, d2));
    }
    co_await waitFor(d2);

    if (working && !working->animators.empty()) setSpeed(working->animators[0], 1.0f);
    if (body && other) {
        // The car changes sides here: it joins the belt of the side the chassis came in by, and
        // sendOn measures its way to that side's output.
        other->AddItemToBelt(body.get());
        sendOn(*body, other.get());
    }
    finishJoin(working.get(), other.get());
    co_await engine::nextFrame();
}

// Turns the two objects in the seatManufacturing slots into one new stage 102 seat. Nothing starts
// unless both slots hold a belt item.
engine::Routine WorkshopHandler::SeatManufacturing() {
    if (animators.empty()) co_return;
    BeltItem* first = seatManufacturing1 ? seatManufacturing1->getComponent<BeltItem>() : nullptr;
    BeltItem* second = seatManufacturing2 ? seatManufacturing2->getComponent<BeltItem>() : nullptr;
    if (!first || !second) co_return;
    const glm::vec3 centre = positionOf(centerPoint);
    // The place is recorded now because both inputs are destroyed before the seat is made. It
    // combines the centre's x and z with the first input's height.
    dummyCoordinates = {centre.x, first->transform().position().y, centre.z};
    dummyRotationAngle = first->transform().localEulerAngles().y;
    processingInProgress = true;
    if (engine::Animator* gate = animatorOf(exitGate)) gate->crossFade("Start", 0.2f);
    co_await engine::wait(1.0);

    crossFadeAll(animators, "Process", 0.2f);
    // Both delays run as one wait and are given in milliseconds: 2000 and 1500 make 3.5 seconds.
    co_await waitFor((productionDelay + productionDelay2) / 1000.0);

    // A slot is reset even when its object has already gone, so no dead reference stays in it for
    // the next run.
    for (auto* slot : {&seatManufacturing1, &seatManufacturing2}) {
        if (engine::GameObject* o = slot->get()) {
            removeFromBeltItems(o->getComponent<BeltItem>());
            world().destroy(*o);
        }
        slot->reset();
    }
    countRunAndCheck();
    // The price stays 1 when there is no dictionary or when row 37 is missing.
    int price = 1;
    if (G::O && G::O->Dictionary) {
        bool exists = false;
        auto row = G::O->Dictionary->GetRowData<DictTypes::Car_Parts>(37, exists);
        if (exists && row)
            price = row->Price;
        else
            engine::logWarning("No Car_Parts row 37 for the seat price: a seat costs 1");
    }
    BeltItem& seat = createItem("Seat1");
    seat.prefab = "Seat1";
    seat.price = price;
    seat.stage = 102;
    SetItemPosition(seat, dummyCoordinates + glm::vec3(0.0f, 0.7f, 0.0f));
    faceAlong(seat, centre - firstPoint(output));
    Ref<BeltItem> product(&seat);
    FactoryManager::CheckForOverload(102);
    if (product) reportStage(*product);
    for (const auto* gate : {&slot1Gate, &slot2Gate, &exitGate})
        if (engine::Animator* a = animatorOf(*gate)) a->crossFade("End", 0.2f);
    crossFadeAll(animators, "Default", 0.2f);
    slot1Empty = true;
    slot2Empty = true;
    processingInProgress = false;
    if (product) {
        sendOn(*product);
        // sendOn sets the waypoint, distance and destination but no direction, so the direction
        // from the seat to the first output point is filled in here.
        product->currentDirecton = firstPoint(output) - product->transform().position();
    }
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::SeatInstallation() {
    // Fits one seat per run, so a car needs two runs. After the first the car stays on its side
    // and only the seat's slot opens again; the second run finds seatsInstalled at 1, completes
    // the car and sends it off.
    auto roles = resolveRoles([](int s) { return s == 9 || s == 90 || s == 91; }, 102);
    if (!roles) co_return;
    processingInProgress = true;
    Ref<BeltItem> car = roles->first;
    Ref<BeltItem> seat = roles->second;
    Ref<WorkshopHandler> working(roles->working);
    Ref<WorkshopHandler> other(roles->other);
    const int otherSlot = roles->otherSlot;
    // The side of the door depends on the car's submodule and on which seat this is. On submodule2
    // the first seat uses "Right" and the second "Left"; on submodule1 it is the other way round.
    const bool workingIsSecond = roles->working == submodule2.get();
    const bool secondSeat = car->seatsInstalled == 1;
    std::string prefix = workingIsSecond ? "Right" : "Left";
    if (secondSeat) {
        prefix = workingIsSecond ? "Left" : "Right";
        // Stage and price change in the second run alone. Stage 90 is the one
        // DashboardInstallation accepts as its car.
        car->stage = 90;
        const double sum = static_cast<double>(car->price) + static_cast<double>(seat->price) +
                           static_cast<double>(sumPartPrices(0, 102, true));
        car->price = static_cast<int>(sum);
    }
    setPillar(working.get(), true);
    setPillar(other.get(), false);
    car->EnableDisablePart("door-FL", false);
    car->EnableDisablePart("door-FR", false);
    if (!working->animators.empty()) crossFade(working->animators[0], prefix + "Door-Start", 0.0f);
    co_await engine::wait(2.0);

    if (BeltItem* s = seat.get()) {
        removeFromBeltItems(s);
        world().destroy(s->gameObject());
    }
    // The list is cleared even if the seat had already vanished, so the side is ready for the next
    // one.
    if (other) other->objectsOnBelt.clear();
    FactoryManager::CheckForOverload(102);
    co_await engine::wait(3.5);

    if (!car || !working) {
        // The car went away: both slots start over.
        finishJoin(working.get(), other.get());
        co_return;
    }
    if (secondSeat) {
        car->EnableDisablePart("Seat2", true);
        co_await waitFor(delaySeconds(productionDelay2));
    } else {
        car->EnableDisablePart("Seat1", true);
        co_await waitFor(delaySeconds(productionDelay));
    }

    if (!car || !working) {
        finishJoin(working.get(), other.get());
        co_return;
    }
    // Counted after the last wait of the fitting, so a run that loses its car or its working side
    // before this point adds no seat.
    car->seatsInstalled += 1;
    if (!working->animators.empty()) crossFade(working->animators[0], prefix + "Door-End", 0.0f);
    // With the second seat in, the front doors come back, the run is counted and the whole station
    // is freed. They stay switched off between the two runs.
    if (car->seatsInstalled >= 2) {
        car->EnableDisablePart("door-FL", true);
        car->EnableDisablePart("door-FR", true);
        countRunAndCheck();
        if (car) {
            reportStage(*car);
            sendOn(*car, working.get());
        }
        finishJoin(working.get(), other.get());
    } else {
        (otherSlot == 1 ? slot1Empty : slot2Empty) = true;
        if (other) other->processingInProgress = false;
        processingInProgress = false;
    }
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::DashboardInstallation() {
    // Puts a stage 104 console into a stage 90 car, which becomes stage 91. The car is lifted off
    // its place onto the pillar on the console's side and is put back before it leaves.
    auto roles = resolveRoles([](int s) { return s == 90; }, 104);
    if (!roles) co_return;
    const double d1 = delaySeconds(productionDelay);
    const double d2 = delaySeconds(productionDelay2);
    processingInProgress = true;
    Ref<BeltItem> car = roles->first;
    Ref<BeltItem> console = roles->second;
    // The console's side does the work; the car leaves through its own side.
    Ref<WorkshopHandler> working(roles->other);
    Ref<WorkshopHandler> other(roles->working);
    // Position and rotation are kept because the car is moved onto the pillar's placer; both are
    // restored before sendOn measures the distance to the output.
    const glm::vec3 carPosition = car->transform().position();
    const glm::quat carRotation = car->transform().localRotation;
    car->price += console->price;
    setPillar(working.get(), true);
    setPillar(other.get(), false);
    car->EnableDisablePart("door-FL", false);
    car->EnableDisablePart("door-FR", false);
    if (!working->animators.empty()) crossFade(working->animators[0], "Start", 0.0f);
    co_await engine::wait(1.6);

    if (BeltItem* c = console.get()) {
        removeFromBeltItems(c);
        world().destroy(c->gameObject());
    }
    // This side held the console, so its list is cleared whether or not the console was still
    // there.
    if (working) working->objectsOnBelt.clear();
    if (!car || !working) {
        finishJoin(working.get(), other.get());
        co_return;
    }
    if (working->pillar)
        if (engine::GameObject* placer =
                working->pillar->findChild("Side-1/Side-2/Side-3/Side-4/CarPlacer")) {
            car->gameObject().setParent(placer, true);
            // A local position of zero sets the car exactly on the placer's origin.
            car->transform().localPosition = glm::vec3(0.0f);
        }
    co_await waitFor(d1);

    if (working && !working->animators.empty()) crossFade(working->animators[0], "End", 0.0f);
    co_await engine::wait(3.6);

    // Speed 0 holds the animation still for the second delay. It resumes once the console part has
    // been switched on.
    if (working && !working->animators.empty()) setSpeed(working->animators[0], 0.0f);
    co_await waitFor(d2);

    if (car) car->EnableDisablePart("Console", true);
    if (working && !working->animators.empty()) setSpeed(working->animators[0], 1.0f);
    co_await engine::wait(1.5);

    // Only the car is needed past this point; finishJoin accepts sides that have gone.
    if (!car) {
        finishJoin(working.get(), other.get());
        co_return;
    }
    car->EnableDisablePart("door-FL", true);
    car->EnableDisablePart("door-FR", true);
    // Counting and the durability check are split here, unlike in countRunAndCheck, so that the
    // check runs after the car has its new stage and is back in its place.
    const std::optional<int> produced = countRun();
    car->stage = 91;
    car->gameObject().setParent(gameObject().parent(), true);
    SetItemPosition(*car, carPosition);
    car->transform().localRotation = carRotation;
    if (produced) DurabilityCheck(*produced);
    if (car) {
        reportStage(*car);
        sendOn(*car, other.get());
    }
    finishJoin(working.get(), other.get());
    co_await engine::nextFrame();
}

engine::Routine WorkshopHandler::Dashboard() {
    // Makes a console out of what the three submodules hold, without looking at any item itself.
    // It reads dummyCoordinates but never sets it, so the place must be recorded before this
    // sequence starts.
    const double d1 = delaySeconds(productionDelay);
    const double d2 = delaySeconds(productionDelay2);
    processingInProgress = true;
    co_await waitFor(d1);

    for (const auto* sub : {&submodule1, &submodule3})
        if (WorkshopHandler* s = sub->get()) crossFadeAll(s->animators, "End", 0.0f);
    co_await engine::wait(3.2);

    if (WorkshopHandler* s = submodule2.get()) crossFadeAll(s->secondaryAnimators, "Start", 0.0f);
    co_await engine::wait(4.0);
    co_await waitFor(d2);

    if (WorkshopHandler* s = submodule2.get()) crossFadeAll(s->secondaryAnimators, "End", 0.0f);
    co_await engine::wait(3.0);

    countRunAndCheck();
    Ref<WorkshopHandler> middle = submodule2;
    BeltItem& made = createItem("Console");
    made.prefab = "Console";
    made.price = lastPartPrice(0, 104, true).value_or(1);
    made.stage = 104;
    made.itemID = 1;
    SetItemPosition(made, dummyCoordinates);
    if (middle) faceAlong(made, positionOf(middle->centerPoint) - firstPoint(middle->input));
    // Has to follow faceAlong, which replaces the whole rotation; the quarter turns about x and y
    // are added to its result.
    made.transform().setLocalEulerAngles(made.transform().localEulerAngles() + glm::vec3(90.0f, 90.0f, 0.0f));
    // Set before reportStage, which passes bodyType on to the quest event.
    made.bodyType = productID;
    Ref<BeltItem> console(&made);
    reportStage(made);
    if (middle) crossFadeAll(middle->tertiaryAnimators, "Start", 0.2f);
    // The distance stays zero until sendOn writes the real one half a second later.
    if (console) console->distanceToNextSection = 0.0f;
    co_await engine::wait(0.5);

    if (console && middle) sendOn(*console, middle.get());
    co_await engine::wait(0.5);

    processingInProgress = false;
    // Slots and submodules are released last, after the console has been sent on, so the station
    // counts as busy for the whole run.
    slot1Empty = slot2Empty = slot3Empty = true;
    for (const auto* sub : {&submodule1, &submodule2, &submodule3})
        if (WorkshopHandler* s = sub->get()) s->processingInProgress = false;
    co_await engine::nextFrame();
    co_await engine::nextFrame();
}
