/*
 * Checks the factory's templates and scenes by building them in a test world and reading back
 * their components, child objects and links. The template tests start the floor, instantiate
 * templates by name and compare the result with fixed tables or with sprite files on disk. One of
 * them also draws a running factory offscreen and judges the picture by counting pixel colours.
 * The scene tests first register the factory scenes, then load one and let two frames pass before
 * they inspect zones, entrances, exit and the belt links. Two tests skip when the design database
 * or a renderer is not available.
 */
#include "floor_fixture.hpp"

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

// One expected row per building kind: s1, s2 and s3 are compared with stagesToAccept,
// stagesToAccept2 and stagesToAccept3, where -1 stands for kinds that process nothing. A station
// that takes a single stage repeats it in the three slots, as welding does with 1, 1, 1.
struct KindCase {
    int kind;
    int dictID;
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

// Walks kKinds and builds one building at a time, destroying it before the next. The size check
// comes first so that a kind added to BeltHandler without a row here fails at once instead of
// going untested.
TEST_F(TemplatesTest, EveryBuildingKindInstantiatesWithItsPointsStagesAndParts) {
    startFloor();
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
        // Rotator and TCross keep their connection points in RotatorTypePoints, so the template is
        // asked for at least three there and the input and output lists are not required to be
        // filled. Cross is not part of this group and must have both lists.
        bool junction = c.kind == BT::Rotator || c.kind == BT::TCross;
        // A station with two or more sub-modules is let off the input and output check, because
        // its sub-modules carry the outputs, checked further down. WorkshopMotorAndSuspension has
        // just one sub-module and must still have points of its own.
        bool parent = c.submodules >= 2;
        if (junction) {
            EXPECT_GE(b->RotatorTypePoints.size(), 3u);
        } else if (!parent) {
            EXPECT_FALSE(b->output.empty());
            // Seat manufacturing is the one kind here whose input list may be empty. Its template
            // has an additionalInputPoint, which the next test looks for.
            if (c.kind != BT::WorkshopSeatManufacturing) {
                EXPECT_FALSE(b->input.empty());
            }
        }
        // Points must sit below this building's own root. A reference to an object elsewhere would
        // not move with the building or go away with it.
        for (auto& p : b->input)
            EXPECT_TRUE(p && p->isDescendantOf(root));
        for (auto& p : b->output)
            EXPECT_TRUE(p && p->isDescendantOf(root));
        // Kinds with a station id, and both elevators although their id is 0, must be
        // WorkshopHandler objects with the extra animator lists. Plain belts and crossings,
        // CrossX3 included, are passed over.
        if (c.dictID != 0 || c.kind == BT::Elevator || c.kind == BT::ElevatorX2) {
            auto* w = dynamic_cast<WorkshopHandler*>(b);
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(b->secondaryAnimators.empty());
            ASSERT_FALSE(b->tertiaryAnimators.empty());
            EXPECT_NE(b->tertiaryAnimators[0]->gameObject().findChild("Platform"), nullptr);
        }
        auto* w = dynamic_cast<WorkshopHandler*>(b);
        int found = 0;
        // Slots that hold no belt are skipped, so found ends as the number of filled slots and can
        // be compared with the row, for example 3 for WorkshopDashboard and 0 for its pillar.
        if (w)
            for (auto* sub : {&w->submodule1, &w->submodule2, &w->submodule3})
                if (BeltHandler* s = BeltHandler::AsBelt(*sub)) {
                    ++found;
                    // The link has to hold in both directions: the parent lists the sub-module,
                    // and the sub-module names this same parent.
                    EXPECT_EQ(BeltHandler::AsBelt(s->parentModule), b);
                    EXPECT_TRUE(BeltHandler::IsSubmodule(s->beltType));
                    // A sub-module has to accept real stages itself, so its third slot may not be
                    // left at -1.
                    EXPECT_NE(s->stagesToAccept3, -1);
                    EXPECT_FALSE(s->output.empty());
                    EXPECT_TRUE(dynamic_cast<WorkshopHandler*>(s)->pillar);
                }
        EXPECT_EQ(found, c.submodules);
        world->destroy(root);
        world->tick();
    }
}

// Looks up objects by the exact names and paths used on a few stations. Renaming or moving such a
// child in a template breaks this test even when the station still looks the same.
TEST_F(TemplatesTest, StationsCarryTheObjectsTheirSequencesDrive) {
    startFloor();
    auto& motor = world->instantiate(buildingTemplateName(BT::WorkshopMotorAndSuspension));
    engine::GameObject* balka = motor.findDescendant("Balka");
    ASSERT_NE(balka, nullptr);
    // findDescendant finds the object at any depth, so the depth is checked on its own: Balka must
    // sit exactly three levels below the station's root.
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

    // These states are asked of the painting station's first animator only. Streaming the state
    // name tells which one is absent, since the loop goes on after a failure.
    for (const char* state : {"Start", "End", "Process", "Lift Up", "Lift Down", "Bonnet Start", "Boot End",
                              "Door Front Start", "Door Rear End", "SidewallAni", "LeftDoor-Start"})
        EXPECT_TRUE(paint.getComponent<BeltHandler>()->animators[0]->hasState(state)) << state;
}

// Raw and finished parts must carry the stage numbers that the stations in kKinds accept: threads
// are 101, which seat manufacturing takes as its second stage, and a Seat is 102, which seat
// installation takes.
TEST_F(TemplatesTest, ItemsCarryTheirStageAndNamedParts) {
    startFloor();
    const std::pair<const char*, int> raws[] = {
        {"MetalBrick", 0}, {"threads", 101}, {"Pounch", 103}, {"Console", 104}, {"Seat", 102}};
    for (auto [name, stage] : raws) {
        SCOPED_TRACE(name);
        auto* item = world->instantiate(name).getComponent<BeltItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->stage, stage);
    }
    for (const char* model : {"hatchback", "Car_Body/Hatchback", "Car_Body/Sedan", "Car_Body/Pickup"}) {
        SCOPED_TRACE(model);
        auto& root = world->instantiate(model);
        auto* item = root.getComponent<BeltItem>();
        ASSERT_NE(item, nullptr);
        // Names are collected from carParts and not from the child objects, so a part that exists
        // in the template but was not put in that list still fails the check below.
        std::set<std::string> names;
        for (auto& p : item->carParts) {
            ASSERT_TRUE(p);
            EXPECT_NE(p->getComponent<engine::SpriteRenderer>(), nullptr);
            names.insert(p->name());
        }
        for (const char* part :
             {"undebody", "shadow",  "body-L",  "body-R",   "body",     "bonnet",   "boot",     "door-FL",
              "door-FR",  "door-RL", "door-RR", "wheel-FL", "wheel-FR", "wheel-RL", "wheel-RR", "glass",
              "Seat1",    "Seat2",   "Console", "Engine1",  "Engine2",  "Engine3"})
            EXPECT_TRUE(names.count(part)) << part;
        EXPECT_TRUE(item->pivotedVersion && item->engineRed && item->suspensionOrange);
        EXPECT_TRUE(root.getComponent<engine::Animator>()->hasState("Open"));
        // Parts show and hide by name.
        item->stage = 2;
        // Stage 2 belongs to the body branch of the line, before it meets the chassis. The side
        // panels are therefore visible while the wheels, which come with the chassis, stay hidden.
        item->UpdateItemStage(2, true);
        EXPECT_TRUE(root.findChild("body-L")->activeSelf());
        EXPECT_FALSE(root.findChild("wheel-FL")->activeSelf());
    }
}

// Instantiates each registered template and looks for an svg file behind each sprite name it
// finds, on the root and on all its descendants. Names without a file are gathered in a set, so a
// sprite shared by many templates is listed once.
TEST_F(TemplatesTest, EveryPictureATemplateDrawsIsASpriteFile) {
    startFloor();
    std::set<std::string> missing;
    int checked = 0;
    fs::path root = fs::path(CF_SOURCE_DIR) / "data" / "sprites";
    auto check = [&](const std::string& sprite) {
        // An object may have no picture at all. Such empty names are neither counted nor looked
        // up.
        if (sprite.empty()) return;
        ++checked;
        if (!fs::exists(root / (sprite + ".svg"))) missing.insert(sprite);
    };
    for (const std::string& name : gameTemplateNames()) {
        engine::GameObject& obj = world->instantiate(name);
        std::vector<engine::GameObject*> all = obj.descendants();
        // The root is added by hand so that its own sprites are checked along with those of its
        // descendants.
        all.push_back(&obj);
        for (auto* o : all) {
            for (auto* s : o->getComponents<engine::SpriteRenderer>())
                check(s->sprite);
            // An AnimatorVisual names two pictures of its own, one for open and one for closed,
            // which reading the SpriteRenderer's current sprite could miss.
            for (auto* v : o->getComponents<AnimatorVisual>()) {
                check(v->openSprite);
                check(v->closedSprite);
            }
        }
    }
    // Guards against an empty pass: if the template list or the component search returned next to
    // nothing, missing would be empty as well and the last check would succeed without having
    // tested anything.
    EXPECT_GT(checked, 100);
    // The message is evaluated only when the check fails, and then the set has at least one
    // element, so begin() is not dereferenced on an empty set.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
}

// Ties the design database to the template registry: the pic of a workshop row is used as a
// template name. The test runs only where the database has been built.
TEST_F(TemplatesTest, EveryWorkshopsRowNamesARegisteredTemplate) {
    fs::path design = fs::path(CF_DATA_OUT) / "design.bytes";
    if (!fs::exists(design)) GTEST_SKIP() << "no built design database";
    startFloor();
    DataManagerSettings s;
    s.dataTypesNamespace = "DictTypes";
    s.filePath = design;
    s.isReadOnly = true;
    DataManager db(s);
    auto rows = db.GetTableData<DictTypes::Workshops>();
    // Fifteen rows match the station ids 1 to 15 that appear in kKinds. A new workshop in the data
    // needs this number, and the table above, changed too.
    ASSERT_EQ(rows.size(), 15u);
    for (auto& r : rows) {
        ASSERT_TRUE(r->pic);
        EXPECT_TRUE(world->hasTemplate(*r->pic)) << *r->pic;
    }
}

// The default factory, drawn headless: the floor, the line and its items show.
TEST_F(TemplatesTest, TheDefaultFactoryDrawsOffscreen) {
    // The car body row goes in before startFloor, so the dictionary already names a body template
    // when the floor starts and the press begins to work.
    auto body = std::make_shared<DictTypes::car_body>();
    body->pic = "Car_Body/Hatchback";
    dictionary->AddRowData(body);
    startFloor();
    registerFactoryScenes(*world);
    world->scenes().loadScene("Factory2");
    run(30.0);
    auto* fmScene = world->findObjectOfType<FactoryManager>();
    ASSERT_NE(fmScene, nullptr);
    EXPECT_FALSE(FactoryManager::beltItems.empty());
    EXPECT_GE(world->findObjectsOfType<BeltHandler>().size(), 12u);
    // The body press of the default line has made bodies by now.
    EXPECT_TRUE(std::any_of(FactoryManager::beltItems.begin(), FactoryManager::beltItems.end(),
                            [](const engine::Ref<BeltItem>& i) { return i && i->stage == 1; }));

    // The checks on the running line come before this point, so they still count on a machine
    // where no renderer can be created and the drawing part is skipped.
    auto renderer = engine::Renderer::createOffscreen(540, 960);
    if (!renderer) GTEST_SKIP() << "no software renderer";
    renderer->setDataRoot(fs::path(CF_SOURCE_DIR) / "data");
    auto* cam = world->findObjectOfType<engine::TouchCameraController>();
    ASSERT_NE(cam, nullptr);
    engine::TopDownCamera view;
    // The view is taken from the scene's own touch camera, so the picture shows what that camera
    // frames at this moment and not a view chosen by the test.
    view.centre = cam->centre();
    view.viewHeight = cam->viewHeight();
    view.screenSize = {540, 960};
    // The clear colour is pure black. Black pixels counted later are therefore mostly places where
    // nothing was drawn.
    renderer->beginFrame(engine::Rgba{0, 0, 0, 255});
    engine::drawWorld(*renderer, view, *world);
    renderer->endFrame();
    engine::Image img = renderer->readPixels();
    ASSERT_EQ(img.width, 540);
    renderer->savePng(fs::path(CF_DATA_OUT).parent_path() / "factory2_default.png");

    // Allows a difference of up to 7 in each colour channel and ignores alpha. For the floor's red
    // value 0xc7, which is 199, readings from 192 to 206 pass.
    auto near = [](engine::Rgba a, engine::Rgba b) {
        return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
    };
    int floorPixels = 0, beltPixels = 0, black = 0;
    std::set<std::uint32_t> colours;
    // Stepping by two in both directions reads one pixel in four. For 540 by 960 that gives 270 *
    // 480 = 129600 samples, so the floor needs more than 12960 of them and black must stay below
    // 64800.
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) {
            engine::Rgba p = img.at(x, y);
            // Packs red, green and blue into one number so that distinct colours can be counted in
            // a set. More than 20 of them rules out a picture of flat floor and belts alone.
            colours.insert((p.r << 16) | (p.g << 8) | p.b);
            floorPixels += near(p, {0xc7, 0xcc, 0xd1, 255}) ? 1 : 0;
            beltPixels += near(p, {0x2f, 0x33, 0x37, 255}) ? 1 : 0;
            black += (p.r + p.g + p.b) == 0 ? 1 : 0;
        }
    int total = (img.width / 2) * (img.height / 2);
    EXPECT_GT(floorPixels, total / 10);
    EXPECT_GT(beltPixels, 200);
    EXPECT_GT(colours.size(), 20u);
    EXPECT_LT(black, total / 2);
}

} // namespace
} // namespace floor_test

namespace floor_test {
namespace {

class FactorySceneTest : public FloorFixture {
protected:
    // Scenes must be registered before loadScene can find them by name. The two frames afterwards
    // let the new objects start and link up, as turn platforms do on their first frame.
    void load(const std::string& scene) {
        startFloor();
        registerFactoryScenes(*world);
        world->scenes().loadScene(scene);
        world->tick();
        world->tick();
    }
};

// Runs the same checks on both scenes within one test. SetUp and TearDown are called by hand
// around each pass so that the second scene does not see the first one's state, which means the
// fixture has to cope with SetUp following the framework's own call.
TEST_F(FactorySceneTest, BothFactoriesHaveTheirFloorZonesEntrancesExitAndCamera) {
    for (const char* scene : {"Factory2", "Factory3"}) {
        SCOPED_TRACE(scene);
        SetUp();
        load(scene);
        FactoryFloorPlan plan = factoryPlan(scene);
        auto* fmScene = world->findObjectOfType<FactoryManager>();
        ASSERT_NE(fmScene, nullptr);
        // Tiles of the grid plus the entrance and exit tiles.
        int grid = plan.columns * plan.rows;
        // The extra 4 are the three entrances and the one exit that are counted further down.
        EXPECT_EQ(countTagged("Floor"), grid + 4);
        EXPECT_EQ(static_cast<int>(fmScene->cellSnappers.size()), grid + 4);
        for (auto* tile : world->findObjectsWithTag("Floor")) {
            glm::vec3 p = tile->transform().position();
            // Tile centres lie 5 off a multiple of 10. A centre at -15 gives 15 + 5 = 20 and
            // remainder 0, while one at 10 gives 15 and remainder 5, which fails.
            EXPECT_FLOAT_EQ(std::fmod(std::abs(p.x) + 5.0f, 10.0f), 0.0f);
            EXPECT_FLOAT_EQ(std::fmod(std::abs(p.z) + 5.0f, 10.0f), 0.0f);
            EXPECT_NE(tile->getComponent<engine::BoxCollider>(), nullptr);
        }
        // Three locked zones with their blockers and tiles.
        std::set<int> zones;
        for (auto* z : world->findObjectsOfType<ZoneRemover>())
            zones.insert(z->zoneID);
        EXPECT_EQ(zones, (std::set<int>{1, 2, 3}));
        int locked = 0;
        for (auto* f : world->findObjectsOfType<ChangeFloor>())
            locked += zones.count(f->zoneID) ? 1 : 0;
        EXPECT_GT(locked, 0);
        // Even with every zone open there is room for a line of all 15 stations and more.
        EXPECT_GE(grid, 15 * 3 + 40);
        // Entrances: metal bricks, threads, plastic; only the first is open on a fresh factory.
        std::vector<int> types;
        for (auto* s : world->findObjectsOfType<Spawner>())
            types.push_back(static_cast<int>(s->itemType));
        // Compares the order as well as the values, so the spawners must be found in the order 0,
        // 1, 2.
        EXPECT_EQ(types, (std::vector<int>{0, 1, 2}));
        int entrances = 0, exits = 0;
        for (auto* b : world->findObjectsOfType<BeltHandler>()) {
            // An entranceID of -1 marks a belt that is not an entrance. Of the others, only number
            // 1 may be unlocked.
            if (b->entranceID != -1) {
                ++entrances;
                EXPECT_TRUE(b->gateController);
                EXPECT_TRUE(b->cellSnapper);
                EXPECT_EQ(b->entranceIsLocked, b->entranceID != 1);
                EXPECT_EQ(b->startingBelt, true);
            }
            if (b->isExit) {
                ++exits;
                EXPECT_TRUE(b->gateController);
                EXPECT_FALSE(b->adjacentOutput.empty());
            }
        }
        EXPECT_EQ(entrances, 3);
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(world->findObjectsOfType<GateController>().size(), 4u);
        EXPECT_TRUE(fmScene->parking1 && fmScene->parking2 && fmScene->parking3);
        EXPECT_TRUE(fmScene->parking3->activeSelf());
        EXPECT_FALSE(fmScene->parking1->activeSelf());
        EXPECT_TRUE(fmScene->touchCamera);
        EXPECT_NE(world->findObjectOfType<TutorialGameplayController>(), nullptr);
        TearDown();
    }
}

// Follows the links belt by belt from entrance 1 and expects to arrive at the exit, with a body
// press on the way.
TEST_F(FactorySceneTest, TheDefaultLineRunsFromEntranceOneToTheExit) {
    load("Factory2");
    BeltHandler* at = nullptr;
    for (auto* b : world->findObjectsOfType<BeltHandler>())
        if (b->entranceID == 1) at = b;
    ASSERT_NE(at, nullptr);
    std::vector<int> kinds;
    // The limit of 50 steps ends the walk if the belts form a loop. In that case the isExit check
    // after the loop fails, and a broken link leaves at null, which the assertion there catches.
    for (int guard = 0; at && !at->isExit && guard < 50; ++guard) {
        ASSERT_FALSE(at->adjacentInput.empty()) << at->gameObject().name();
        // In spite of its name, adjacentInput leads downstream here: stepping through it from the
        // entrance is what reaches the exit.
        at = at->adjacentInput[0].get();
        if (at && !at->isExit) kinds.push_back(at->beltType);
    }
    ASSERT_NE(at, nullptr);
    EXPECT_TRUE(at->isExit);
    EXPECT_GE(kinds.size(), 8u);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), BeltHandler::WorkshopBodyPress), kinds.end());
    // The body press of the line has its row, so its runs are counted.
    for (auto* b : world->findObjectsOfType<BeltHandler>())
        if (b->dictID == 1) {
            EXPECT_TRUE(player->CheckBuilding(b->UID));
        }

    auto state = engine::collectState();
    ASSERT_TRUE(state.contains("factory"));
    // The state report must list at least as many buildings as the walk passed between entrance
    // and exit. It may hold more, since the walk follows only the first link of each belt.
    EXPECT_GE(state["factory"]["buildings"].size(), kinds.size());
}

} // namespace
} // namespace floor_test

namespace floor_test {
namespace {

// Paints a body red and reads the tint of single parts. Green is the telling channel: the paint
// brings it down to 60, while a part left alone still has 255.
TEST_F(TemplatesTest, PaintTintsTheBodyButNotTheWheelsOrShadow) {
    startFloor();
    auto& car = world->instantiate("Car_Body/Sedan");
    auto* item = car.getComponent<BeltItem>();
    item->PaintCar("Car_Body/Sedan/red", "hatchback/red");
    auto tint = [&](const char* part) {
        return car.findChild(part)->getComponent<engine::SpriteRenderer>()->tint;
    };
    EXPECT_EQ(tint("body").r, 214);
    EXPECT_EQ(tint("door-FL").g, 60);
    EXPECT_EQ(tint("wheel-FL").g, 255);
    EXPECT_EQ(tint("shadow").g, 255);
    // The shadow is changed by swapping its sprite, not by tinting it: the named variant selects
    // the picture stored in shadowChassis23.
    item->UpdateShadow("chassis23");
    EXPECT_EQ(car.findChild("shadow")->getComponent<engine::SpriteRenderer>()->sprite, item->shadowChassis23);
}

} // namespace
} // namespace floor_test
