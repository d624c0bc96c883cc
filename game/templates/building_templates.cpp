// Builders of the 27 building kinds. Geometry, in the building's own frame (X right, Z forward, one
// floor cell = 10 units): items flow forward, from the input point on the back edge (z = -5) to the
// output point on the front edge (z = +5). Multi-part stations put their sub-modules on the cells to
// the left and right (and, for the dashboard, behind). The large stations (painting, motor press,
// final assembly) cover 3 x 3 cells around their own, with their points on the block's edges
// (z = -15, +15). An elevator is a bridge along Z over 5 cells (the double one 7): it stands on the
// middle cell, claims the two end cells, and leaves the cells between free for a line passing under.
// Each kind's template is then turned to kBuildingTemplateYaw, so a new building carries its items
// down the floor (-Z).
#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/highlight_effect.hpp"
#include "game/templates/game_templates.hpp"
#include "game/templates/template_parts.hpp"
#include "game/templates/template_visuals.hpp"

#if __has_include("game/factory/workshop_handler.hpp")
#include "game/factory/workshop_handler.hpp"
// The macro guards every use of a field that StationComponent has just when it is WorkshopHandler,
// such as the pillar, gate and parentModule links. Station code outside those guards must compile
// with a plain BeltHandler too; the objects are built either way and merely go unlinked.
#define CF_TEMPLATES_HAVE_WORKSHOP 1
using StationComponent = WorkshopHandler;
#else
using StationComponent = BeltHandler;
#endif

#include <functional>
#include <map>

using engine::GameObject;
using glm::vec3;

namespace {

using namespace tpl;

// Distance from a cell's centre to its edge, so lane ends and side points land exactly where the
// neighbouring cell begins.
constexpr float kHalf = 5.0f;
// Half of three cells: 3 * 10 / 2.
constexpr float kLargeHalf = 15.0f;
// Number of "Entrance N" templates. The registration loop counts from 1 up to and including this
// value, as entrance ids start at 1.
constexpr int kEntranceTemplates = 3;

// The three stage numbers a station is built with, written as a braced list in the order s1, s2,
// s3. setStages copies them one to one, so {0, 101, 103} puts 101 in stagesToAccept2. A number
// left out stays -1.
struct Stages {
    int s1 = -1, s2 = -1, s3 = -1;
};

// What every building has: tag, collider, picture, markers, highlight, demolition dust.
void buildingBase(GameObject& root, BeltHandler& b, const std::string& picture, glm::vec2 size = {10, 10}) {
    // The caller adds the handler first and passes it as `b`, because the signs, the highlight and
    // the animator made below are stored in its fields.
    root.setTag("Building");
    auto& col = root.addComponent<engine::BoxCollider>();
    // The box is 0.4 narrower than the footprint, 0.2 on each side: a one-cell building gets 9.6 x
    // 9.6, so the boxes of two adjoining buildings do not touch.
    col.size = {size.x - 0.4f, 3.0f, size.y - 0.4f};
    // Half of the height of 3, so the box stands on the floor instead of being sunk into it.
    col.centre = {0.0f, 1.5f, 0.0f};
    auto& pic = root.addComponent<engine::SpriteRenderer>();
    pic.sprite = picture;
    pic.size = size + glm::vec2(0.15f); // no seam between neighbours
    pic.sortingOrder = kOrderBuilding;

    // 1.5 units beyond the front edge, whatever the length: z = 6.5 for a one-cell building, 26.5
    // for an elevator of five cells.
    b.arrows = marker(root, "Arrows", "Arrows", {0, 0, size.y * 0.5f + 1.5f}, {4, 4});
    b.brokenSign = marker(root, "BrokenSign", "Broken", {0, 2, 0}, {5, 5});
    b.overloadSign = marker(root, "OverloadSign", "Overload", {3, 2, 3}, {4.5f, 4.5f});
    part(root, "Demolition", sprites::marker("Demolition"), {10, 10}, kOrderMarker, true);
    part(root, "Demolition2", sprites::marker("Demolition"), {7, 7}, kOrderMarker, true);

    auto& hl = child(root, "Highlight");
    auto& effect = hl.addComponent<HighlightEffect>();
    effect.profile = {"default", {255, 255, 255, 255}, true};
    // A new building starts without its highlight. The handler gets the effect through
    // highlightEffect below, and the visual points at the same effect.
    effect.setEnabled(false);
    auto& visual = hl.addComponent<HighlightVisual>();
    visual.sprite = sprites::marker("Highlight");
    // Larger than the picture on purpose: 11 against 10.15 for one cell, which leaves a rim of
    // about 0.4 on each side.
    visual.size = size + glm::vec2(1.0f);
    visual.sortingOrder = kOrderHighlight;
    visual.effect = &effect;
    b.highlightEffect.emplace_back(&effect);

    // The appearance animation of a bought building.
    auto& body = root.addComponent<engine::Animator>();
    // This animator sits on the root and goes into the list first. stationRig relies on that when
    // it takes animators.front() as the building's own one, so nothing may be added to the list
    // before it.
    addStandardStates(body);
    b.animators.emplace_back(&body);
}

// Adds one looping "Run" animator whose visual spins the roller picture, and hands it to the
// handler's valikAnimators. The picture is one cell in size; largeStation looks the child up by
// its name "Rollers" to enlarge it, so the name must stay the same in both places.
void rollers(GameObject& root, BeltHandler& b) {
    auto& r = part(root, "Rollers", sprites::piece("Rollers"), {10, 10}, kOrderBuilding + 1, true);
    auto& a = r.addComponent<engine::Animator>();
    a.addState("Run", 1.0f, true);
    auto& v = r.addComponent<AnimatorVisual>();
    v.mode = AnimatorVisual::Mode::Spin;
    b.valikAnimators.emplace_back(&a);
}

// Adds one input and one output point in the frame of `root`, `half` before and behind `at`: with
// half = 15 they lie at z = -15 and z = +15. The points are appended to the lists while
// centerPoint is overwritten, so a second call would leave two inputs but just the last centre.
void lane(GameObject& root, BeltHandler& b, vec3 at = {0, 0, 0}, float half = kHalf) {
    b.input.emplace_back(&point(root, "Input", at + vec3(0, 0, -half)));
    b.output.emplace_back(&point(root, "Output", at + vec3(0, 0, half)));
    b.centerPoint = &point(root, "Center", at);
}

// Called for stations and sub-modules. Conveyor pieces and elevators skip it and keep the
// handler's own defaults.
void setStages(BeltHandler& b, Stages s) {
    b.stagesToAccept = s.s1;
    b.stagesToAccept2 = s.s2;
    b.stagesToAccept3 = s.s3;
}

// ---------------------------------------------------------------- conveyor pieces

void buildConveyor(GameObject& root) {
    // The handler is created before anything else, since buildingBase, rollers and lane all write
    // into it.
    auto& b = root.addComponent<BeltHandler>();
    b.beltType = BeltHandler::Simple;
    buildingBase(root, b, sprites::piece("Conveyor"));
    rollers(root, b);
    lane(root, b);
}

// A conveyor lane with an entrance flag, an id and two more signs. Its beltType stays Simple, so
// code that must tell it from a conveyor has to look at isEntrance and not at the type.
void buildEntrance(GameObject& root, int entranceID) {
    auto& b = root.addComponent<BeltHandler>();
    b.beltType = BeltHandler::Simple;
    b.isEntrance = true;
    // Comes from the registration below: "Entrance" and "Entrance 1" both pass 1, "Entrance 3"
    // passes 3.
    b.entranceID = entranceID;
    buildingBase(root, b, sprites::piece("Entrance"));
    rollers(root, b);
    lane(root, b);
    // The exclamation mark and the lock share one spot, one unit above the broken sign that
    // buildingBase placed at height 2.
    b.exclamationMark = marker(root, "ExclamationMark", "Exclamation", {0, 3, 0}, {5, 5});
    b.lockedSign = marker(root, "LockedSign", "Locked", {0, 3, 0}, {6, 6});
}

// Also of type Simple and told apart by isExit. It keeps a full lane, so it has an output point on
// its front edge like a conveyor.
void buildExit(GameObject& root) {
    auto& b = root.addComponent<BeltHandler>();
    b.beltType = BeltHandler::Simple;
    b.isExit = true;
    buildingBase(root, b, sprites::piece("Exit"));
    rollers(root, b);
    lane(root, b);
}

// Appends the points in the order of the list, so a point's place in the list is its index in
// RotatorTypePoints. Reordering a caller's list changes which side each index means.
void sidePoints(GameObject& root, BeltHandler& b, std::initializer_list<std::pair<const char*, vec3>> pts) {
    for (auto& [name, p] : pts)
        b.RotatorTypePoints.emplace_back(&point(root, name, p));
}

void buildRotator(GameObject& root) {
    auto& b = root.addComponent<BeltHandler>();
    b.beltType = BeltHandler::Rotator;
    buildingBase(root, b, sprites::piece("RotatingPlatform"));
    // No lane here: input and output stay empty, and the four edge points are kept in
    // RotatorTypePoints alone. The centre therefore has to be set by hand.
    b.centerPoint = &point(root, "Center", {0, 0, 0});
    // [0] and [1] lie on adjacent edges, so that a turn can be made of them.
    sidePoints(root, b,
               {{"SideLeft", {-kHalf, 0, 0}},
                {"SideFront", {0, 0, kHalf}},
                {"SideRight", {kHalf, 0, 0}},
                {"SideBack", {0, 0, -kHalf}}});
}

void buildTCross(GameObject& root) {
    auto& b = root.addComponent<BeltHandler>();
    b.beltType = BeltHandler::TCross;
    buildingBase(root, b, sprites::piece("TCross"));
    b.centerPoint = &point(root, "Center", {0, 0, 0});
    // Unlike on the rotator, [0] and [1] are opposite sides here and [2] is the front. The back
    // edge has no point.
    sidePoints(root, b,
               {{"SideLeft", {-kHalf, 0, 0}}, {"SideRight", {kHalf, 0, 0}}, {"SideFront", {0, 0, kHalf}}});
}

// One input at the back and three outputs. lane would give a single output, so the points are
// added one by one.
void buildCross(GameObject& root) {
    auto& b = root.addComponent<BeltHandler>();
    b.beltType = BeltHandler::Cross;
    buildingBase(root, b, sprites::piece("Cross"));
    b.centerPoint = &point(root, "Center", {0, 0, 0});
    b.input.emplace_back(&point(root, "Input", {0, 0, -kHalf}));
    // The outputs go in as front, left, right, the same order as the arrow names below, so one
    // index stands for one side in both lists.
    b.output.emplace_back(&point(root, "OutputFront", {0, 0, kHalf}));
    b.output.emplace_back(&point(root, "OutputLeft", {-kHalf, 0, 0}));
    b.output.emplace_back(&point(root, "OutputRight", {kHalf, 0, 0}));
    // The arrows all start at the building's centre, one unit up; nothing here moves or turns them
    // towards their sides.
    for (auto* name : {"EntranceArrowFront", "EntranceArrowLeft", "EntranceArrowRight"})
        b.entranceArrows.push_back(marker(root, name, "Arrows", {0, 1, 0}, {3, 3}));
}

// The reverse of the plain cross: three inputs and one output at the front.
void buildCrossX3(GameObject& root) {
    auto& b = root.addComponent<BeltHandler>();
    b.beltType = BeltHandler::CrossX3;
    buildingBase(root, b, sprites::piece("CrossX3"));
    b.centerPoint = &point(root, "Center", {0, 0, 0});
    // Back, left, right, again matching the order of the arrow names below, so inputs and arrows
    // can be paired by index.
    b.input.emplace_back(&point(root, "InputBack", {0, 0, -kHalf}));
    b.input.emplace_back(&point(root, "InputLeft", {-kHalf, 0, 0}));
    b.input.emplace_back(&point(root, "InputRight", {kHalf, 0, 0}));
    b.output.emplace_back(&point(root, "Output", {0, 0, kHalf}));
    for (auto* name : {"EntranceArrowBack", "EntranceArrowLeft", "EntranceArrowRight"})
        b.entranceArrows.push_back(marker(root, name, "Arrows", {0, 1, 0}, {3, 3}));
}

// ---------------------------------------------------------------- stations

struct Rig {
    // The root's own animator, which is animators[0].
    engine::Animator* a0 = nullptr;
    // The animator of the "Press" part, which is animators[1].
    engine::Animator* a1 = nullptr;
};

// The moving parts every station carries, so that each sequence finds the animators and objects it
// drives: animators[0..1], secondaryAnimators[0..1], tertiaryAnimators[0] with its "Platform",
// secondaryParticles and tertiaryObjects.
Rig stationRig(GameObject& root, BeltHandler& b, AnimatorVisual::Mode mainMode) {
    Rig rig;
    // front() needs a list that is not empty, so buildingBase must have run on the same handler
    // first.
    rig.a0 = b.animators.front().get();
    auto& press = part(root, "Press", sprites::station("Press"), {7, 7}, kOrderBuildingTop, true);
    // The given mode governs this part alone. The arms below always get Press and the lift always
    // gets Lift, whatever the station passes.
    rig.a1 = &animated(press, mainMode);
    b.animators.emplace_back(rig.a1);
    // The same animator as animators[0], not a second one: both lists refer to the root's.
    b.appearanceAnimation.emplace_back(rig.a0);

    auto& armL = part(root, "ArmLeft", sprites::station("Arm"), {3, 6}, kOrderBuildingTop, true);
    armL.transform().localPosition = {-3.5f, 0.5f, 0};
    auto& armR = part(root, "ArmRight", sprites::station("Arm"), {3, 6}, kOrderBuildingTop, true);
    armR.transform().localPosition = {3.5f, 0.5f, 0};
    // Turned half round, so that one arm picture serves both sides and the two face each other.
    armR.transform().setLocalEulerAngles({0, 180, 0});
    // Left goes in first: secondaryAnimators[0] is the left arm and [1] the right.
    b.secondaryAnimators.emplace_back(&animated(armL, AnimatorVisual::Mode::Press));
    b.secondaryAnimators.emplace_back(&animated(armR, AnimatorVisual::Mode::Press));

    auto& lift = part(root, "Lift", sprites::piece("ElevatorPlatform"), {6, 8}, kOrderBuilding + 1, true);
    b.tertiaryAnimators.emplace_back(&animated(lift, AnimatorVisual::Mode::Lift));
    // A child of the lift and not of the root, so it follows the lift's transform and whatever
    // rests on it goes along.
    point(lift, "Platform", {0, 0.5f, 0});

    auto& spark = part(root, "Spark", sprites::station("Spark"), {3, 3}, kOrderBuildingTop + 1, false);
    spark.transform().localPosition = {0, 2, 0};
    b.secondaryParticles.emplace_back(&spark);
    auto& wall = part(root, "Sidewall", sprites::station("Door"), {8, 3}, kOrderBuildingTop, true);
    // On the input side of the centre, two units inside the back edge of a one-cell station.
    wall.transform().localPosition = {0, 1, -3};
    b.tertiaryObjects.emplace_back(&wall);
    return rig;
}

StationComponent& station(GameObject& root, BeltHandler::BeltType kind, int dictID, const std::string& leaf,
                          Stages stages, AnimatorVisual::Mode mode = AnimatorVisual::Mode::Press,
                          float half = kHalf) {
    // The order matters: buildingBase fills animators before stationRig reads its first entry, and
    // the handler exists before either. The reference returned lets the caller add what is special
    // to the kind, such as a product or an anchor.
    auto& s = root.addComponent<StationComponent>();
    s.beltType = kind;
    s.dictID = dictID;
    // The footprint follows from `half`: 5 gives 10 x 10 and 15 gives 30 x 30. Picture, collider,
    // highlight and arrows all scale from it, while the rollers and the rig do not.
    buildingBase(root, s, sprites::station(leaf), glm::vec2(2.0f * half));
    rollers(root, s);
    lane(root, s, {0, 0, 0}, half);
    setStages(s, stages);
    stationRig(root, s, mode);
    return s;
}

// A sub-module on the cell at `at` (parent frame), with its own lane.
StationComponent& submodule(GameObject& parentRoot, StationComponent& parent, BeltHandler::BeltType kind,
                            const std::string& name, int slot, vec3 at, Stages stages,
                            const std::string& leaf = "Workshop_pillar") {
    // The sub-module is a child with a handler, collider, markers and rig of its own, everything
    // placed in the child's frame. At {-10, 0, 0} its input point is (0, 0, -5) to itself and
    // (-10, 0, -5) to the station.
    auto& obj = child(parentRoot, name, at);
    auto& s = obj.addComponent<StationComponent>();
    s.beltType = kind;
    // Shares the station's id, so the parent must have its dictID set before this call; station
    // does that.
    s.dictID = parent.dictID;
    s.slotNumber = slot;
    buildingBase(obj, s, sprites::station(leaf));
    lane(obj, s);
    setStages(s, stages);
    // Requires the buildingBase call above on this same handler, not the parent's, as each rig
    // builds on its own animators list.
    stationRig(obj, s, AnimatorVisual::Mode::Press);
    auto& pillar = part(obj, "Pillar", sprites::station("Workshop_pillar"), {5, 5}, kOrderBuildingTop, true);
#ifdef CF_TEMPLATES_HAVE_WORKSHOP
    // Links both ways: the child knows its parent, and the parent's field is picked by slot. Slot
    // 1 fills submodule1, slot 2 submodule2, and any other number submodule3, so two calls with
    // the same slot would overwrite the first link.
    s.parentModule = &parent;
    s.pillar = &pillar;
    (slot == 1 ? parent.submodule1 : slot == 2 ? parent.submodule2 : parent.submodule3) = &s;
#else
    (void)pillar;
#endif
    return s;
}

// Must run after station, which is what fills the lists. Only the lists are emptied: the "Input"
// and "Output" objects remain as children, and centerPoint stays set.
void noOwnLane(BeltHandler& parent) {
    // A multi-part parent takes its inputs through the sub-modules and sends the result out of one.
    parent.input.clear();
    parent.output.clear();
}

// Marks the cells a building claims besides the one it stands on. The positions are cell centres
// in the building's frame, hence multiples of 10, and should match where the sub-modules are
// placed.
void anchorsOn(GameObject& root, BeltHandler& b, std::initializer_list<vec3> cells) {
    for (vec3 c : cells)
        b.anchorsForAdditionalCellSnappers.emplace_back(&point(root, "CellAnchor", c));
}

// A large station's own cell is the middle of its 3 x 3 block; it claims the eight around it.
StationComponent& largeStation(GameObject& root, BeltHandler::BeltType kind, int dictID,
                               const std::string& leaf, Stages stages,
                               AnimatorVisual::Mode mode = AnimatorVisual::Mode::Press) {
    // With a half of 15 the lane ends lie on the edges of the block, and the collider and picture
    // cover all nine cells.
    auto& s = station(root, kind, dictID, leaf, stages, mode, kLargeHalf);
    // Three by three positions less the middle one, which is the station's own cell, give eight
    // anchors.
    for (float x : {-10.0f, 0.0f, 10.0f})
        for (float z : {-10.0f, 0.0f, 10.0f})
            if (x != 0.0f || z != 0.0f)
                s.anchorsForAdditionalCellSnappers.emplace_back(&point(root, "CellAnchor", {x, 0, z}));
    // The rollers and the press fill the block as the picture does.
    if (auto* r = root.findChild("Rollers"))
        if (auto* pic = r->getComponent<engine::SpriteRenderer>()) pic->size = {30, 30};
    // The part is looked up by the name stationRig gave it, where it was made 7 x 7 for a single
    // cell.
    if (auto* p = root.findChild("Press"))
        if (auto* pic = p->getComponent<engine::SpriteRenderer>()) pic->size = {18, 18};
    return s;
}

// The presses make their first product until the buildings row names another.
void buildBodyPress(GameObject& root) {
    // station returns the component, so the product is set on it directly. The other two presses
    // do the same.
    station(root, BeltHandler::WorkshopBodyPress, 1, "Workshop_body_press", {0, 0, 0}).productPrefab =
        "Hatchback";
}
void buildWelding(GameObject& root) {
    // Appear replaces the default Press motion of the main part; the arms still move as presses.
    station(root, BeltHandler::WorkshopWelding, 2, "Workshop_welding", {1, 1, 1},
            AnimatorVisual::Mode::Appear);
}
void buildAssembly(GameObject& root) {
    station(root, BeltHandler::WorkshopAssembly, 3, "Workshop_assembly", {2, 2, 2},
            AnimatorVisual::Mode::Appear);
}
void buildPainting(GameObject& root) {
    // largeStation already claims the block's cells, so no anchorsOn call is needed here.
    auto& s = largeStation(root, BeltHandler::WorkshopPainting, 4, "Workshop_painting", {3, 3, 3});
    // The painting carousel carries the body under animators[0]'s object.
    auto& base = child(root, "rotating-holders-base");
    // The nesting is rotating-holders-base, rotating-holders, "Cars". None of these objects is
    // stored in a handler field, so their names and their place in the tree are the only handle on
    // them.
    auto& holders = child(base, "rotating-holders");
    point(holders, "Cars", {0, 0.5f, 0});
    auto& ws = child(root, "Workshop");
    part(ws, "paint", sprites::station("Spark"), {10, 10}, kOrderBuildingTop, true);
    (void)s;
}
void buildSuspensionPress(GameObject& root) {
    station(root, BeltHandler::WorkshopSuspensionPress, 6, "Workshop_suspension_press", {0, 0, 0})
        .productPrefab = "Suspension_1";
}
void buildWheels(GameObject& root) {
    station(root, BeltHandler::WorkshopWheels, 8, "Workshop_wheels", {5, 5, 5}, AnimatorVisual::Mode::Appear);
}
void buildMotorPress(GameObject& root) {
    // "Engine1" is also the name of the first engine part that buildMotorAndSuspension hangs on
    // its crane.
    largeStation(root, BeltHandler::WorkshopMotorPress, 5, "Workshop_motor_press", {0, 0, 0}).productPrefab =
        "Engine1";
}
void buildMotorAndSuspension(GameObject& root) {
    // Unlike the other stations with sub-modules, this one does not call noOwnLane: it keeps its
    // own input and output next to those of the engine side.
    auto& s =
        station(root, BeltHandler::WorkshopMotorAndSuspension, 7, "Workshop_suspensionandmotor", {6, 6, 6});
    // Engines arrive on the engine side to the right; they are caught near the anchor.
    s.anchorPoint = &point(root, "Anchor", {10, 0, 0});
    // Over the station's own centre, one unit up, while the anchor above lies in the middle of the
    // engine side's cell.
    auto& catchPoint = point(root, "CatchPoint", {0, 1, 0});
    // "Balka" sits three levels below the station: its "Start" ending hands the engine over.
    auto& ws = child(root, "Workshop");
    auto& crane = child(ws, "Crane");
    auto& balka = part(crane, "Balka", sprites::station("Arm"), {3, 8}, kOrderBuildingTop + 1, true);
    // A quarter turn lays the beam's 8-unit length along X, the axis that joins the engine side to
    // the station.
    balka.transform().setLocalEulerAngles({0, 90, 0});
    auto& balkaAnim = animated(balka, AnimatorVisual::Mode::Press);
    // Lets "Start" run on into "End" by itself.
    balkaAnim.addExitTransition("Start", "End", 0.2f);
    // The engine side is submodule1: placing and demolishing the station take it along.
    submodule(root, s, BeltHandler::WorkshopMotorAndSuspensionMotorSide, "MotorSide", 1, {10, 0, 0},
              {7, 7, 7}, "Workshop_motorside");
#ifdef CF_TEMPLATES_HAVE_WORKSHOP
    s.catchPoint = &catchPoint;
    // The engines are children of the beam, so they travel with it. They are added in number
    // order, which makes enginePrefabs[0] "Engine1".
    for (const char* e : {"Engine1", "Engine2", "Engine3"})
        s.enginePrefabs.emplace_back(&part(balka, e, sprites::item(e), {4, 3}, kOrderItem + 2, false));
#else
    (void)catchPoint;
#endif
    // Claims the cell the engine side stands on; the offset is the same as in the submodule call.
    anchorsOn(root, s, {{10, 0, 0}});
}
void buildBodyAndMotor(GameObject& root) {
    auto& s = station(root, BeltHandler::WorkshopBodyAndMotor, 9, "Workshop_bodyandmotor", {4, 8, 8});
    // Has to come after station and concerns the parent alone: the two sub-modules below keep the
    // lanes they are given.
    noOwnLane(s);
    point(root, "CarPlacer", {0, 1, 0});
    // Left is slot 1 and right is slot 2. The station is three cells wide in all, with its own
    // cell in the middle.
    submodule(root, s, BeltHandler::WorkshopBodyAndMotorPillar, "BodySide", 1, {-10, 0, 0}, {4, 8, 8});
    submodule(root, s, BeltHandler::WorkshopBodyAndMotorPillar, "ChassisSide", 2, {10, 0, 0}, {4, 8, 8});
    anchorsOn(root, s, {{-10, 0, 0}, {10, 0, 0}});
}
void buildFinalAssembly(GameObject& root) {
    // The three stage numbers are equal, so it makes no difference here which of the handler's
    // fields is read.
    auto& s =
        largeStation(root, BeltHandler::WorkshopFinalAssembly, 10, "Workshop_final_assembly", {91, 91, 91});
    // The car rides from the centre towards the front while the glass goes in.
    s.anchorPoint = &point(root, "Anchor", {0, 0, 9});
}
// `cells` is the bridge's length in cells (5 or 7): the item rises at the input end, crosses, and
// comes down at the output end.
void buildElevator(GameObject& root, BeltHandler::BeltType kind, const std::string& leaf, int cells) {
    // Five cells give 25 and seven give 35, which is where the input and output points lie on Z.
    const float half = 5.0f * static_cast<float>(cells);
    // 20 for five cells, 30 for seven. With five, the bridge stands on z = 0 and claims z = -20
    // and +20, leaving the cells at -10 and +10 free.
    const float end = half - kHalf; // centre of an end cell
    // Stages and dictID are not set for a bridge and keep the component's defaults.
    auto& s = root.addComponent<StationComponent>();
    s.beltType = kind;
    buildingBase(root, s, sprites::piece(leaf), {10.0f, 2.0f * half});
    // lane is not used because it would put the centre midway between the two points; here the
    // centre belongs to the input end.
    s.input.emplace_back(&point(root, "Input", {0, 0, -half}));
    s.output.emplace_back(&point(root, "Output", {0, 0, half}));
    s.centerPoint = &point(root, "Center", {0, 0, -end});
    anchorsOn(root, s, {{0, 0, -end}, {0, 0, end}});
    // Creates the parts at the middle of the bridge. The loop below then shifts them, so it has to
    // come after this call.
    stationRig(root, s, AnimatorVisual::Mode::Lift);
    // The rig works at the input end, where the lift starts.
    for (const char* name : {"Press", "ArmLeft", "ArmRight", "Lift", "Spark", "Sidewall"})
        if (auto* o = root.findChild(name)) o->transform().localPosition += vec3(0, 0, -end);
    // The two platforms sit in the middle of the end cells: the first low at the input end, the
    // second at height 3 at the output end, which is the upper level of the crossing.
    auto& p1 = part(root, "CarPlacer1", sprites::piece("ElevatorPlatform"), {6, 6}, kOrderBuilding + 2, true);
    p1.transform().localPosition = {0, 0.5f, -end};
    auto& p2 = part(root, "CarPlacer2", sprites::piece("ElevatorPlatform"), {6, 6}, kOrderBuilding + 2, true);
    p2.transform().localPosition = {0, 3.0f, end};
#ifdef CF_TEMPLATES_HAVE_WORKSHOP
    s.carPlacer1 = &p1;
    s.carPlacer2 = &p2;
#endif
}
void buildSeatManufacturing(GameObject& root) {
    // The station's output from lane stays in use. Only the input list is emptied below, so
    // noOwnLane would remove too much here.
    auto& s = station(root, BeltHandler::WorkshopSeatManufacturing, 11, "Workshop_SeatManufacturing",
                      {0, 101, 101});
    // Parts are taken in by proximity at the two side edges; the seat leaves forward.
    s.input.clear();
    // The left edge; additionalInputPoint takes the right one. Gate 1 belongs to the left side and
    // gate 2 to the right, each 1.5 units inside its edge.
    s.anchorPoint = &point(root, "Anchor", {-kHalf, 0, 0});
    s.additionalInputPoint = &point(root, "AdditionalInput", {kHalf, 0, 0});
    auto& g1 = part(root, "Slot1Gate", sprites::station("Door"), {3, 4}, kOrderBuildingTop, true);
    g1.transform().localPosition = {-3.5f, 1, 0};
    auto& g2 = part(root, "Slot2Gate", sprites::station("Door"), {3, 4}, kOrderBuildingTop, true);
    g2.transform().localPosition = {3.5f, 1, 0};
    auto& ge = part(root, "ExitGate", sprites::station("Door"), {6, 2}, kOrderBuildingTop, true);
    // One unit inside the front edge, just before the output point.
    ge.transform().localPosition = {0, 1, 4};
    // Called for what it adds to each gate. The handler keeps the gate objects and not these
    // animators, which is why the results are dropped.
    auto& a1 = animated(g1, AnimatorVisual::Mode::Appear);
    auto& a2 = animated(g2, AnimatorVisual::Mode::Appear);
    auto& ae = animated(ge, AnimatorVisual::Mode::Appear);
    (void)a1;
    (void)a2;
    (void)ae;
#ifdef CF_TEMPLATES_HAVE_WORKSHOP
    s.slot1Gate = &g1;
    s.slot2Gate = &g2;
    s.exitGate = &ge;
#endif
}
void buildScanner(GameObject& root) {
    station(root, BeltHandler::WorkshopScanner, 13, "Workshop_Scanner", {10, 10, 10});
}
void buildSeatInstallation(GameObject& root) {
    // Built like the body and motor station: a middle cell without a lane of its own, and a
    // sub-module on either side that carries the same stage numbers.
    auto& s =
        station(root, BeltHandler::WorkshopSeatInstallation, 12, "Workshop_seatInstalling", {9, 102, 90});
    noOwnLane(s);
    submodule(root, s, BeltHandler::WorkshopSeatInstallationPillar, "LeftSide", 1, {-10, 0, 0}, {9, 102, 90});
    submodule(root, s, BeltHandler::WorkshopSeatInstallationPillar, "RightSide", 2, {10, 0, 0}, {9, 102, 90});
    // The same two offsets as the sub-modules, so the cells claimed are the ones built on.
    anchorsOn(root, s, {{-10, 0, 0}, {10, 0, 0}});
}
void buildDashboard(GameObject& root) {
    // Three sub-modules surround the station on the left, behind and on the right. The front stays
    // open for the product.
    auto& s = station(root, BeltHandler::WorkshopDashboard, 14, "Workshop_dashboard", {0, 101, 103});
    noOwnLane(s);
    submodule(root, s, BeltHandler::WorkshopDashboardPillar, "Slot1", 1, {-10, 0, 0}, {0, 101, 103});
    // The middle slot stands at z = -10, so its ordinary output at local z = 5 would end at -5, on
    // the station's back edge. Moved to local z = 15 it lands at +5, the station's front edge. The
    // existing point is moved, so the output list itself is unchanged.
    auto& mid =
        submodule(root, s, BeltHandler::WorkshopDashboardPillar, "Slot2", 2, {0, 0, -10}, {0, 101, 103});
    // The console leaves through the middle slot, across the station.
    if (auto* out = mid.output.empty() ? nullptr : mid.output.front().get())
        out->transform().localPosition = {0, 0, 15};
    // Slot 3 takes the last branch in submodule and fills submodule3.
    submodule(root, s, BeltHandler::WorkshopDashboardPillar, "Slot3", 3, {10, 0, 0}, {0, 101, 103});
    anchorsOn(root, s, {{-10, 0, 0}, {0, 0, -10}, {10, 0, 0}});
}
void buildDashboardInstalling(GameObject& root) {
    // Two side sub-modules again, so the station claims three cells in a row, its own included.
    auto& s = station(root, BeltHandler::WorkshopDashboardInstalling, 15, "Workshop_dashboardinstalling",
                      {90, 104, 104});
    noOwnLane(s);
    submodule(root, s, BeltHandler::WorkshopDashboardInstallingPillar, "CarSide", 1, {-10, 0, 0},
              {90, 104, 104});
    submodule(root, s, BeltHandler::WorkshopDashboardInstallingPillar, "ConsoleSide", 2, {10, 0, 0},
              {90, 104, 104});
    anchorsOn(root, s, {{-10, 0, 0}, {10, 0, 0}});
}

// A lone sub-module template (the layout never saves them; they exist for completeness).
void buildLoneSubmodule(GameObject& root, BeltHandler::BeltType kind, Stages stages, int dictID) {
    // Makes the same parts as submodule, but on the root itself and with no pillar part, slot
    // number or parent link. With no parent to copy from, the dictID has to be passed in.
    auto& s = root.addComponent<StationComponent>();
    s.beltType = kind;
    s.dictID = dictID;
    buildingBase(root, s, sprites::station("Workshop_pillar"));
    lane(root, s);
    setStages(s, stages);
    stationRig(root, s, AnimatorVisual::Mode::Press);
}

// One row ties a belt type to the template name it is registered and looked up by, and to the
// function that fills an empty root.
struct KindEntry {
    int kind;
    std::string name;
    std::function<void(GameObject&)> build;
};

// The table is built on the first call and then lives as long as the program, so the reference
// returned stays valid. Entrance and exit have no row: they share type Simple with the conveyor
// and would make a lookup by type ambiguous.
const std::vector<KindEntry>& kinds() {
    using BT = BeltHandler;
    static const std::vector<KindEntry> table = {
        {BT::Simple, "Conveyor", buildConveyor},
        {BT::Rotator, "Rotating platform 1", buildRotator},
        {BT::TCross, "T-Cross", buildTCross},
        {BT::Cross, "Cross", buildCross},
        {BT::WorkshopBodyPress, "WorkShops/Workshop_body_press", buildBodyPress},
        {BT::WorkshopWelding, "WorkShops/Workshop_welding", buildWelding},
        {BT::WorkshopAssembly, "WorkShops/Workshop_assembly", buildAssembly},
        {BT::WorkshopPainting, "WorkShops/Workshop_painting", buildPainting},
        {BT::WorkshopSuspensionPress, "WorkShops/Workshop_suspension_press", buildSuspensionPress},
        {BT::WorkshopWheels, "WorkShops/Workshop_wheels", buildWheels},
        {BT::WorkshopMotorPress, "WorkShops/Workshop_motor_press", buildMotorPress},
        {BT::WorkshopMotorAndSuspension, "WorkShops/Workshop_suspensionandmotor", buildMotorAndSuspension},
        {BT::WorkshopBodyAndMotor, "WorkShops/Workshop_bodyandmotor", buildBodyAndMotor},
        {BT::WorkshopBodyAndMotorPillar, "WorkShops/Submodule_bodyandmotor",
         [](GameObject& r) {
             // Stage numbers and id repeat those in buildBodyAndMotor; a change there has to be
             // made here as well.
             buildLoneSubmodule(r, BT::WorkshopBodyAndMotorPillar, {4, 8, 8}, 9);
         }},
        {BT::WorkshopFinalAssembly, "WorkShops/Workshop_final_assembly", buildFinalAssembly},
        {BT::Elevator, "Elevator", [](GameObject& r) { buildElevator(r, BT::Elevator, "Elevator", 5); }},
        {BT::CrossX3, "CrossX3", buildCrossX3},
        {BT::ElevatorX2, "ElevatorX2",
         [](GameObject& r) { buildElevator(r, BT::ElevatorX2, "ElevatorX2", 7); }},
        {BT::WorkshopSeatManufacturing, "WorkShops/Workshop_SeatManufacturing", buildSeatManufacturing},
        {BT::WorkshopScanner, "WorkShops/Workshop_Scanner", buildScanner},
        {BT::WorkshopSeatInstallation, "WorkShops/Workshop_seatInstalling", buildSeatInstallation},
        {BT::WorkshopSeatInstallationPillar, "WorkShops/Submodule_seatInstalling",
         [](GameObject& r) {
             buildLoneSubmodule(r, BT::WorkshopSeatInstallationPillar, {9, 102, 90}, 12);
         }},
        {BT::WorkshopMotorAndSuspensionMotorSide, "WorkShops/Submodule_suspensionandmotor",
         [](GameObject& r) {
             // The first three 7s are the engine side's stages and the last is the dictID. The
             // stages differ from the station's own {6, 6, 6} and match its submodule call.
             buildLoneSubmodule(r, BT::WorkshopMotorAndSuspensionMotorSide, {7, 7, 7}, 7);
         }},
        {BT::WorkshopDashboard, "WorkShops/Workshop_dashboard", buildDashboard},
        {BT::WorkshopDashboardPillar, "WorkShops/Submodule_dashboard",
         [](GameObject& r) {
             buildLoneSubmodule(r, BT::WorkshopDashboardPillar, {0, 101, 103}, 14);
         }},
        {BT::WorkshopDashboardInstalling, "WorkShops/Workshop_dashboardinstalling", buildDashboardInstalling},
        {BT::WorkshopDashboardInstallingPillar, "WorkShops/Submodule_dashboardinstalling",
         [](GameObject& r) {
             buildLoneSubmodule(r, BT::WorkshopDashboardInstallingPillar, {90, 104, 104}, 15);
         }},
    };
    return table;
}

} // namespace

namespace tpl {

void registerBuildingTemplates(engine::World& world, std::vector<std::string>& names) {
    for (const auto& k : kinds()) {
        // The builder is copied into the lambda, so the stored template does not depend on the
        // loop's reference.
        world.registerTemplate(k.name, [build = k.build](GameObject& root) {
            build(root);
            // Turned after building. Parts and points are children with local positions, so they
            // turn with the root and the builders can keep to the frame where Z is forward.
            root.transform().setEulerAngles({0.0f, kBuildingTemplateYaw, 0.0f});
        });
        names.push_back(k.name);
    }
    // The fixed entrance buildings, one per gate id ("Entrance" is the first).
    world.registerTemplate("Entrance", [](GameObject& r) { buildEntrance(r, 1); });
    names.push_back("Entrance");
    for (int id = 1; id <= kEntranceTemplates; ++id) {
        std::string name = "Entrance " + std::to_string(id);
        // `id` is captured by value: the template runs after the loop has ended, when the variable
        // no longer exists.
        world.registerTemplate(name, [id](GameObject& r) { buildEntrance(r, id); });
        names.push_back(name);
    }
    world.registerTemplate("Exit", buildExit);
    names.push_back("Exit");
}

} // namespace tpl

// Finds the name a kind was registered under. A type that is not in the table gives an empty
// string, which callers have to check for; Simple gives "Conveyor", also when the building is an
// entrance or an exit.
std::string buildingTemplateName(int beltType) {
    for (const auto& k : kinds())
        if (k.kind == beltType) return k.name;
    return {};
}
