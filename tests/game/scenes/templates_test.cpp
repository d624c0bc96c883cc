/*
 * Checks that the building and item templates, once instantiated in a running floor, have the
 * components, child objects, stages and sprites that the game code looks up by name. A table of
 * expected values per building kind drives the first test, and later tests compare templates with
 * the sprite folder and the design database. The last groups place stations between belts and
 * check how neighbours link, and for elevators also push an item across. Each test calls
 * startFloor before it uses world, and neighbour links are read only after a world tick.
 */
#include "tests/game/templates/floor_fixture.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/state_report.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/scenes/factory_scenes.hpp"
#include "game/templates/template_visuals.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace floor_test {
namespace {

namespace fs = std::filesystem;
using BT = BeltHandler;

// One row of expected values per building kind. Rows with dictID 0 are plain belts, junctions and
// elevators, which accept no particular stage and so hold -1 three times.
struct KindCase {
    int kind;
    int dictID;
    // Compared with stagesToAccept, stagesToAccept2 and stagesToAccept3 in that order. A station
    // that takes a single stage repeats it, as welding does with 1, 1, 1, while the dashboard
    // takes three different ones: 0, 101 and 103.
    int s1, s2, s3;
    int submodules; // sub-modules under the station
};

// The station ids of the kinds and the stages they take along the line:
// body 0 -> 1 -> 2 -> 3 -> 4, chassis 0 -> 5 -> 6 (+ engine 7) -> 8, car 4 + 8 -> 9,
// seats 0 + 101 -> 102, console 0 + 101 + 103 -> 104, 9 + seats -> 90, 90 + 104 -> 91,
// final assembly 91 -> 10, scanner 10 -> 11.
const KindCase kKinds[] = {
    {BT::Simple, 0, -1, -1, -1, 0},
    {BT::Rotator, 0, -1, -1, -1, 0},
    {BT::TCross, 0, -1, -1, -1, 0},
    {BT::Cross, 0, -1, -1, -1, 0},
    {BT::WorkshopBodyPress, 1, 0, 0, 0, 0},
    {BT::WorkshopWelding, 2, 1, 1, 1, 0},
    {BT::WorkshopAssembly, 3, 2, 2, 2, 0},
    {BT::WorkshopPainting, 4, 3, 3, 3, 0},
    {BT::WorkshopSuspensionPress, 6, 0, 0, 0, 0},
    {BT::WorkshopWheels, 8, 5, 5, 5, 0},
    {BT::WorkshopMotorPress, 5, 0, 0, 0, 0},
    {BT::WorkshopMotorAndSuspension, 7, 6, 6, 6, 1},
    {BT::WorkshopBodyAndMotor, 9, 4, 8, 8, 2},
    {BT::WorkshopBodyAndMotorPillar, 9, 4, 8, 8, 0},
    {BT::WorkshopFinalAssembly, 10, 91, 91, 91, 0},
    {BT::Elevator, 0, -1, -1, -1, 0},
    {BT::CrossX3, 0, -1, -1, -1, 0},
    {BT::ElevatorX2, 0, -1, -1, -1, 0},
    {BT::WorkshopSeatManufacturing, 11, 0, 101, 101, 0},
    {BT::WorkshopScanner, 13, 10, 10, 10, 0},
    {BT::WorkshopSeatInstallation, 12, 9, 102, 90, 2},
    {BT::WorkshopSeatInstallationPillar, 12, 9, 102, 90, 0},
    {BT::WorkshopMotorAndSuspensionMotorSide, 7, 7, 7, 7, 0},
    {BT::WorkshopDashboard, 14, 0, 101, 103, 3},
    {BT::WorkshopDashboardPillar, 14, 0, 101, 103, 0},
    {BT::WorkshopDashboardInstalling, 15, 90, 104, 104, 2},
    {BT::WorkshopDashboardInstallingPillar, 15, 90, 104, 104, 0},
};

using TemplatesTest = FloorFixture;

// Builds each kind alone, compares it with its row and removes it again. An ASSERT that fails ends
// the whole test, so later kinds are then not checked, while a failed EXPECT lets the loop go on.
TEST_F(TemplatesTest, EveryBuildingKindInstantiatesWithItsPointsStagesAndParts) {
    startFloor();
    // A new belt type without a row in kKinds fails here, before the loop could pass over it
    // unnoticed.
    ASSERT_EQ(std::size(kKinds), static_cast<std::size_t>(BT::kBeltTypeCount));
    for (const KindCase& c : kKinds) {
        std::string name = buildingTemplateName(c.kind);
        SCOPED_TRACE(name);
        ASSERT_FALSE(name.empty());
        engine::GameObject& root = world->instantiate(name);
        auto* b = root.getComponent<BeltHandler>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->beltType, c.kind);
        EXPECT_EQ(b->dictID, c.dictID);
        EXPECT_EQ(b->stagesToAccept, c.s1);
        EXPECT_EQ(b->stagesToAccept2, c.s2);
        EXPECT_EQ(b->stagesToAccept3, c.s3);
        EXPECT_EQ(root.tag(), "Building");
        EXPECT_TRUE(b->centerPoint);
        ASSERT_FALSE(b->animators.empty());
        EXPECT_TRUE(b->animators[0]->hasState("ComeIn"));
        ASSERT_FALSE(b->highlightEffect.empty());
        EXPECT_FALSE(b->highlightEffect[0]->enabled());
        EXPECT_TRUE(b->brokenSign && b->overloadSign && b->arrows);
        ASSERT_NE(root.findChild("Demolition"), nullptr);
        EXPECT_FALSE(root.findChild("Demolition")->activeSelf());
        bool junction = c.kind == BT::Rotator || c.kind == BT::TCross;
        // A station with two or more sub-modules may leave its own input and output lists empty,
        // because its sub-modules are checked for outputs below. Motor and suspension has just one
        // sub-module, so it must still have points of its own.
        bool parent = c.submodules >= 2;
        if (junction) {
            // Rotator and TCross keep their connection points in RotatorTypePoints, so their input
            // and output lists are not required to be filled. Cross and CrossX3 are not counted as
            // junctions here and need both lists.
            EXPECT_GE(b->RotatorTypePoints.size(), 3u);
        } else if (!parent) {
            EXPECT_FALSE(b->output.empty());
            // Seat manufacturing is excused from having input points; the test of station objects
            // asks it for additionalInputPoint instead.
            if (c.kind != BT::WorkshopSeatManufacturing) {
                EXPECT_FALSE(b->input.empty());
            }
        }
        for (auto& p : b->input)
            EXPECT_TRUE(p && p->isDescendantOf(root));
        for (auto& p : b->output)
            EXPECT_TRUE(p && p->isDescendantOf(root));
        // A new building carries its items down the floor, the way the default line runs.
        EXPECT_NEAR(root.transform().eulerAngles().y, kBuildingTemplateYaw, 0.01f);
        // Junctions and parents of sub-modules may have an empty list, so the direction is
        // compared only where both ends exist. At the template yaw, items travel toward smaller z.
        if (!b->input.empty() && !b->output.empty()) {
            EXPECT_LT(b->output[0]->transform().position().z, b->input[0]->transform().position().z);
        }
        // Elevators have dictID 0 like belts but are still WorkshopHandlers with a lifting
        // platform, so they are named here explicitly.
        if (c.dictID != 0 || c.kind == BT::Elevator || c.kind == BT::ElevatorX2) {
            auto* w = dynamic_cast<WorkshopHandler*>(b);
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(b->secondaryAnimators.empty());
            ASSERT_FALSE(b->tertiaryAnimators.empty());
            EXPECT_NE(b->tertiaryAnimators[0]->gameObject().findChild("Platform"), nullptr);
        }
        // The cast is repeated for every kind, since plain belts also reach this point. For them
        // it may give null, which leaves found at 0, the number their rows expect.
        auto* w = dynamic_cast<WorkshopHandler*>(b);
        int found = 0;
        if (w)
            for (auto* sub : {&w->submodule1, &w->submodule2, &w->submodule3})
                if (BeltHandler* s = BeltHandler::AsBelt(*sub)) {
                    ++found;
                    // The link must hold both ways: the parent names the sub-module in one of its
                    // three slots, and the sub-module names the parent.
                    EXPECT_EQ(BeltHandler::AsBelt(s->parentModule), b);
                    EXPECT_TRUE(BeltHandler::IsSubmodule(s->beltType));
                    EXPECT_NE(s->stagesToAccept3, -1);
                    EXPECT_FALSE(s->output.empty());
                    EXPECT_TRUE(dynamic_cast<WorkshopHandler*>(s)->pillar);
                }
        EXPECT_EQ(found, c.submodules);
        // Removing the building and running a tick before the next one is made keeps one kind's
        // objects out of the checks on the next.
        world->destroy(root);
        world->tick();
    }
}

// Looks up the children and points by the exact paths and names used here, so renaming or
// reparenting one of them in a template makes this test fail.
TEST_F(TemplatesTest, StationsCarryTheObjectsTheirSequencesDrive) {
    startFloor();
    auto& motor = world->instantiate(buildingTemplateName(BT::WorkshopMotorAndSuspension));
    engine::GameObject* balka = motor.findDescendant("Balka");
    ASSERT_NE(balka, nullptr);
    // Pins the depth as well as the name: Balka must sit exactly three levels below the station's
    // root.
    EXPECT_EQ(balka->parent()->parent()->parent(), &motor);
    EXPECT_TRUE(balka->getComponent<engine::Animator>()->hasState("Start"));
    auto* ms = motor.getComponent<WorkshopHandler>();
    EXPECT_TRUE(ms->anchorPoint && ms->catchPoint);
    EXPECT_EQ(ms->enginePrefabs.size(), 3u);

    auto& paint = world->instantiate(buildingTemplateName(BT::WorkshopPainting));
    EXPECT_NE(paint.findChild("rotating-holders-base/rotating-holders/Cars"), nullptr);
    EXPECT_NE(paint.findChild("Workshop/paint"), nullptr);

    auto& lift = world->instantiate(buildingTemplateName(BT::Elevator));
    auto* e = lift.getComponent<WorkshopHandler>();
    EXPECT_TRUE(e->carPlacer1 && e->carPlacer2);

    auto& seats = world->instantiate(buildingTemplateName(BT::WorkshopSeatManufacturing));
    auto* s = seats.getComponent<WorkshopHandler>();
    EXPECT_TRUE(s->anchorPoint && s->additionalInputPoint && s->slot1Gate && s->slot2Gate && s->exitGate);

    // All these states are looked up on the first animator of the painting station, and a missing
    // one is named in the failure message.
    for (const char* state : {"Start", "End", "Process", "Lift Up", "Lift Down", "Bonnet Start", "Boot End",
                              "Door Front Start", "Door Rear End", "SidewallAni", "LeftDoor-Start"})
        EXPECT_TRUE(paint.getComponent<BeltHandler>()->animators[0]->hasState(state)) << state;
}

TEST_F(TemplatesTest, ItemsCarryTheirStageAndNamedParts) {
    startFloor();
    // The stages agree with what kKinds accepts: seat installation takes 102, and the dashboard
    // takes 101 and 103. Both seat templates share stage 102.
    const std::pair<const char*, int> raws[] = {{"MetalBrick", 0}, {"threads", 101}, {"Pounch", 103},
                                                {"Console", 104},  {"Seat", 102},    {"Seat1", 102}};
    for (auto [name, stage] : raws) {
        SCOPED_TRACE(name);
        auto* item = world->instantiate(name).getComponent<BeltItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->stage, stage);
    }
    // "hatchback" and "Hatchback" are two separate templates, and both must carry the full set of
    // car parts.
    for (const char* model : {"hatchback", "Hatchback", "Sedan", "Suv", "Coupe"}) {
        SCOPED_TRACE(model);
        auto& root = world->instantiate(model);
        auto* item = root.getComponent<BeltItem>();
        ASSERT_NE(item, nullptr);
        std::set<std::string> names;
        for (auto& p : item->carParts) {
            ASSERT_TRUE(p);
            EXPECT_NE(p->getComponent<engine::SpriteRenderer>(), nullptr);
            names.insert(p->name());
        }
        // Only presence matters, so a model may have more parts than these, in any order.
        for (const char* part :
             {"undebody", "shadow",  "body-L",  "body-R",   "body",     "bonnet",   "boot",     "door-FL",
              "door-FR",  "door-RL", "door-RR", "wheel-FL", "wheel-FR", "wheel-RL", "wheel-RR", "glass",
              "Seat1",    "Seat2",   "Console", "Engine1",  "Engine2",  "Engine3"})
            EXPECT_TRUE(names.count(part)) << part;
        EXPECT_TRUE(item->pivotedVersion && item->engineRed && item->suspensionOrange);
        EXPECT_TRUE(root.getComponent<engine::Animator>()->hasState("Open"));
        // Parts show and hide by name.
        item->stage = 2;
        // Stage 2 is a body on its way to painting, which has not yet met the chassis. The body
        // side must therefore show while the wheel stays hidden.
        item->UpdateItemStage(2, true);
        EXPECT_TRUE(root.findChild("body-L")->activeSelf());
        EXPECT_FALSE(root.findChild("wheel-FL")->activeSelf());
    }
}

// Instantiates every registered game template and collects the sprite names found on all its
// objects, including those that an animator visual would swap in later.
TEST_F(TemplatesTest, EveryPictureATemplateDrawsIsASpriteFile) {
    startFloor();
    std::set<std::string> missing;
    int checked = 0;
    fs::path root = fs::path(CF_SOURCE_DIR) / "data" / "sprites";
    // Empty names are skipped and not counted. Names already seen count again in checked, but
    // missing keeps each name once.
    auto check = [&](const std::string& sprite) {
        if (sprite.empty()) return;
        ++checked;
        if (!fs::exists(root / (sprite + ".svg"))) missing.insert(sprite);
    };
    for (const std::string& name : gameTemplateNames()) {
        engine::GameObject& obj = world->instantiate(name);
        std::vector<engine::GameObject*> all = obj.descendants();
        // The root is added by hand so that sprites drawn by the template's top object are checked
        // too.
        all.push_back(&obj);
        for (auto* o : all) {
            for (auto* s : o->getComponents<engine::SpriteRenderer>())
                check(s->sprite);
            for (auto* v : o->getComponents<AnimatorVisual>()) {
                check(v->openSprite);
                check(v->closedSprite);
            }
        }
    }
    // Guards against passing on nothing: if the search found no sprites, missing would be empty as
    // well.
    EXPECT_GT(checked, 100);
    // The first missing name is read only when the check fails, and then the set has at least one
    // entry, so begin() can be dereferenced.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
}

TEST_F(TemplatesTest, EveryWorkshopsRowNamesARegisteredTemplate) {
    fs::path design = fs::path(CF_DATA_OUT) / "design.bytes";
    // Without a built database there is nothing to compare, so the test is skipped rather than
    // failed.
    if (!fs::exists(design)) GTEST_SKIP() << "no built design database";
    startFloor();
    DataManagerSettings s;
    s.dataTypesNamespace = "DictTypes";
    s.filePath = design;
    s.isReadOnly = true;
    DataManager db(s);
    auto rows = db.GetTableData<DictTypes::Workshops>();
    // Fifteen rows, as many as there are distinct non-zero dictID values in kKinds, 1 to 15. A
    // station added to the database needs this number raised.
    ASSERT_EQ(rows.size(), 15u);
    // New stations are made from "WorkShops/" + name, moved ones from "WorkShops/" + pic.
    for (auto& r : rows) {
        ASSERT_TRUE(r->pic && r->name) << r->id;
        EXPECT_TRUE(world->hasTemplate("WorkShops/" + *r->pic)) << *r->pic;
        EXPECT_TRUE(world->hasTemplate("WorkShops/" + *r->name)) << *r->name;
    }
}

// Every product the presses and the painting station can be set to, as the design database names it,
// is a template, a part of the items that show it, or a paint colour.
TEST_F(TemplatesTest, EveryProductOfTheDesignDataResolvesToTemplatesPartsAndColours) {
    fs::path design = fs::path(CF_DATA_OUT) / "design.bytes";
    if (!fs::exists(design)) GTEST_SKIP() << "no built design database";
    startFloor();
    DataManagerSettings designSettings;
    designSettings.dataTypesNamespace = "DictTypes";
    designSettings.filePath = design;
    designSettings.isReadOnly = true;
    DataManager db(designSettings);
    // Makes a fresh instance on each call and returns the names of its parts. A template without a
    // BeltItem gives an empty set, so later lookups fail with the part's name instead of crashing.
    auto partsOf = [&](const std::string& model) {
        std::set<std::string> names;
        if (auto* item = world->instantiate(model).getComponent<BeltItem>())
            for (auto& p : item->carParts)
                if (p) names.insert(p->name());
        return names;
    };

    std::vector<std::string> bodies;
    for (auto& r : db.GetTableData<DictTypes::car_body>()) {
        ASSERT_TRUE(r->pic) << "car_body " << r->id;
        // Stops the test at once, because the names gathered here are instantiated further down.
        ASSERT_TRUE(world->hasTemplate(*r->pic)) << *r->pic;
        bodies.push_back(*r->pic);
    }
    ASSERT_GE(bodies.size(), 3u);
    // The engine and the chassis are made on "hatchback"; the car shows the same parts by name.
    const std::set<std::string> loose = partsOf("hatchback");
    std::vector<std::string> carParts;
    for (auto& r : db.GetTableData<DictTypes::Car_Motor>()) {
        ASSERT_TRUE(r->pic);
        // An engine needs two parts: the loose one on "hatchback" with "Solo" added to its name,
        // and one with the plain name on every car body. A row with pic "Engine1" would need
        // "Engine1Solo" and "Engine1".
        EXPECT_TRUE(loose.count(*r->pic + "Solo")) << *r->pic << "Solo";
        carParts.push_back(*r->pic);
    }
    for (auto& r : db.GetTableData<DictTypes::Car_suspension>()) {
        ASSERT_TRUE(r->pic);
        EXPECT_TRUE(loose.count(*r->pic)) << *r->pic;
        carParts.push_back(*r->pic);
    }
    for (auto& r : db.GetTableData<DictTypes::Car_Parts>())
        if ((r->Stage == 6 || r->Stage == 7) && r->Pic) carParts.push_back(*r->Pic);
    // Any body can be combined with any engine or suspension, so every part name is looked up on
    // every body.
    for (const std::string& body : bodies) {
        const std::set<std::string> names = partsOf(body);
        for (const std::string& part : carParts)
            EXPECT_TRUE(names.count(part)) << body << " has no part " << part;
    }

    // Every colour paints the body and the station's paint child with a colour of its own.
    engine::LogCapture log;
    std::set<std::uint32_t> tints;
    // Packs a colour into one number so that tints can be kept in a set; alpha is left out. Red
    // 214, green 60 and blue 0 give 214 * 65536 + 60 * 256 = 14040064.
    auto rgb = [](engine::Rgba c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; };
    auto colours = db.GetTableData<DictTypes::Car_colors>();
    ASSERT_FALSE(colours.empty());
    for (auto& r : colours) {
        ASSERT_TRUE(r->color_name);
        auto& car = world->instantiate(bodies.front());
        car.getComponent<BeltItem>()->PaintCar(bodies.front() + "/" + *r->color_name,
                                               "hatchback/" + *r->color_name);
        tints.insert(rgb(car.findChild("body")->getComponent<engine::SpriteRenderer>()->tint));
        auto& station = world->instantiate("WorkShops/Workshop_painting");
        auto* paint = station.findChild("Workshop/paint");
        ASSERT_NE(paint, nullptr);
        // The station gets the bare colour name while the car gets names with a model prefix, and
        // both must lead to the same tint.
        BeltItem::applyTexture(*paint, *r->color_name);
        EXPECT_EQ(rgb(paint->getComponent<engine::SpriteRenderer>()->tint),
                  rgb(car.findChild("body")->getComponent<engine::SpriteRenderer>()->tint))
            << *r->color_name;
    }
    // Two colours with the same tint would collapse into one entry and make the set smaller than
    // the table.
    EXPECT_EQ(tints.size(), colours.size());
    // The capture starts after the part lookups, so these counts cover the painting loop alone. A
    // colour name the code does not know would log a warning and fail here.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

// The counterpart of the check on known colours: a name without a colour must be reported in the
// log, and the body must keep a full 255 in the channels read.
TEST_F(TemplatesTest, AnUnknownPaintColourWarnsAndLeavesThePartUnpainted) {
    startFloor();
    engine::LogCapture log;
    auto& car = world->instantiate("Hatchback");
    car.getComponent<BeltItem>()->PaintCar("Hatchback/mauve-ish", "hatchback/mauve-ish");
    auto tint = car.findChild("body")->getComponent<engine::SpriteRenderer>()->tint;
    EXPECT_EQ(tint.r, 255);
    EXPECT_EQ(tint.b, 255);
    EXPECT_TRUE(log.contains("mauve-ish"));
}

} // namespace
} // namespace floor_test

namespace floor_test {
namespace {

// Green is the telling channel for red paint: a painted part drops to 60, while an untouched one
// stays at 255.
TEST_F(TemplatesTest, PaintTintsTheBodyButNotTheWheelsOrShadow) {
    startFloor();
    auto& car = world->instantiate("Sedan");
    auto* item = car.getComponent<BeltItem>();
    item->PaintCar("Sedan/Red", "hatchback/Red");
    auto tint = [&](const char* part) {
        return car.findChild(part)->getComponent<engine::SpriteRenderer>()->tint;
    };
    EXPECT_EQ(tint("body").r, 214);
    EXPECT_EQ(tint("door-FL").g, 60);
    EXPECT_EQ(tint("wheel-FL").g, 255);
    EXPECT_EQ(tint("shadow").g, 255);
    item->UpdateShadow("chassis23");
    EXPECT_EQ(car.findChild("shadow")->getComponent<engine::SpriteRenderer>()->sprite, item->shadowChassis23);
}

} // namespace
} // namespace floor_test

namespace floor_test {
namespace {

// An elevator is a bridge: it takes from the belt before its first cell and gives to the belt after
// its last, while a line laid across its inner cells passes underneath without linking to it.
struct BridgeCase {
    // Selects the template to place and, in the suite's name generator, the test's suffix.
    BT::BeltType kind;
    float half; // from the middle cell to the bridge's ends
};

class ElevatorBridge : public FloorFixture, public ::testing::WithParamInterface<BridgeCase> {};

// Lays a belt, the elevator and a second belt along z, with three turned belts across an inner
// cell. It checks the links first and then sends one item over.
TEST_P(ElevatorBridge, CarriesItsItemOverALinePassingUnderneath) {
    const BridgeCase c = GetParam();
    startFloor();
    // Centres of the belts just beyond the bridge, half a 10-unit cell past its ends. A half
    // length of 25 gives -30 and 30, and 35 gives -40 and 40.
    const float before = -(c.half + 5.0f), after = c.half + 5.0f;
    BeltHandler& in = build("Conveyor", {0, 0, before});
    auto& liftObject = place(buildingTemplateName(c.kind), {0, 0, 0});
    auto* lift = liftObject.getComponent<WorkshopHandler>();
    ASSERT_NE(lift, nullptr);
    ASSERT_EQ(lift->anchorsForAdditionalCellSnappers.size(), 2u);
    // The two anchors mark the bridge's own end cells, at -20 and 20 for the shorter kind and -30
    // and 30 for the longer. The cells between them stay free for other belts.
    EXPECT_NEAR(lift->anchorsForAdditionalCellSnappers[0]->transform().position().z, before + 10.0f, 0.01f);
    EXPECT_NEAR(lift->anchorsForAdditionalCellSnappers[1]->transform().position().z, after - 10.0f, 0.01f);
    // The elevator is activated with the first belt already standing and the second not yet built,
    // so linking is tried in both orders.
    lift->CheckPositionAndActivateBeltPublic();
    BeltHandler& out = build("Conveyor", {0, 0, after});
    std::vector<BeltHandler*> under;
    for (float x : {-10.0f, 0.0f, 10.0f})
        under.push_back(&build("Conveyor", {x, 0, 10}, 90));
    world->tick();
    ASSERT_FALSE(lift->adjacentOutput.empty());
    // The names are seen from the neighbour's side: adjacentOutput holds the belt that feeds this
    // one, and adjacentInput the belt it feeds.
    EXPECT_EQ(lift->adjacentOutput[0].get(), &in);
    ASSERT_FALSE(lift->adjacentInput.empty());
    EXPECT_EQ(lift->adjacentInput[0].get(), &out);
    for (BeltHandler* u : under) {
        for (auto& n : u->adjacentInput)
            EXPECT_NE(n.get(), lift);
        for (auto& n : u->adjacentOutput)
            EXPECT_NE(n.get(), lift);
    }

    auto* item = world->instantiate("MetalBrick").getComponent<BeltItem>();
    item->transform().setPosition(in.input[0]->transform().position());
    in.AddItemToBelt(item);
    // The loop tests this reference on every tick before it reads the item, and a lost item then
    // ends in the assertion below instead of a stale pointer.
    engine::Ref<BeltItem> ref(item);
    bool crossed = false;
    // Gives the item at most 1200 ticks and stops as soon as the far belt holds it.
    for (int i = 0; i < 60 * 20 && !crossed; ++i) {
        world->tick();
        crossed = ref && ref->currentBeltHandler.get() == &out;
    }
    ASSERT_TRUE(crossed);
    EXPECT_EQ(ref->stage, 0);
    // The far belt's near edge lies 5 units before its centre, so this allows half a unit of
    // slack: 24.5 for the shorter bridge, whose end is at 25.
    EXPECT_GT(ref->transform().position().z, after - 5.5f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ElevatorBridge,
                         ::testing::Values(BridgeCase{BT::Elevator, 25.0f},
                                           BridgeCase{BT::ElevatorX2, 35.0f}),
                         [](const auto& test) {
                             return test.param.kind == BT::Elevator ? "Elevator" : "ElevatorX2";
                         });

} // namespace
} // namespace floor_test

namespace floor_test {
namespace {

// The large stations cover 3 x 3 cells: they link to belts on the cells 20 units before and after
// them, and hold the eight cells around their own.
TEST_F(TemplatesTest, LargeStationsLinkToBeltsTwentyUnitsAwayAndHoldTheirBlock) {
    startFloor();
    for (BT::BeltType kind : {BT::WorkshopPainting, BT::WorkshopMotorPress, BT::WorkshopFinalAssembly}) {
        SCOPED_TRACE(buildingTemplateName(kind));
        // Sets each kind's group at least 100 units from the others, far beyond the 20 units at
        // which belts link, so the groups cannot connect to each other.
        const float x = 100.0f * static_cast<float>(kind);
        BeltHandler& before = build("Conveyor", {x, 0, -20});
        BeltHandler& station = build(buildingTemplateName(kind), {x, 0, 0});
        BeltHandler& after = build("Conveyor", {x, 0, 20});
        world->tick();
        ASSERT_FALSE(station.adjacentOutput.empty());
        EXPECT_EQ(station.adjacentOutput[0].get(), &before);
        ASSERT_FALSE(station.adjacentInput.empty());
        EXPECT_EQ(station.adjacentInput[0].get(), &after);
        // Anchor positions relative to the station, rounded to whole units so that small float
        // errors do not matter. The station's own cell, 0 and 0, must not be among them.
        std::set<std::pair<int, int>> cells;
        for (auto& a : station.anchorsForAdditionalCellSnappers) {
            glm::vec3 p = a->transform().position() - glm::vec3(x, 0, 0);
            cells.insert({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z))});
        }
        EXPECT_EQ(cells,
                  (std::set<std::pair<int, int>>{
                      {-10, -10}, {-10, 0}, {-10, 10}, {0, -10}, {0, 10}, {10, -10}, {10, 0}, {10, 10}}));
    }
}

} // namespace
} // namespace floor_test
