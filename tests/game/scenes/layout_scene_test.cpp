// The factory scenes: their floor, zones, entrances and exit, and the default layout on them.
#include "tests/game/templates/floor_fixture.hpp"

#include "engine/core/state_report.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/core/data_manager.hpp"
#include "game/scenes/factory_scenes.hpp"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace floor_test {
namespace {

namespace fs = std::filesystem;
using BT = BeltHandler;

// Checks the scenes that registerFactoryScenes sets up, first by counting and placing their
// objects, then by running the default line, saving and reloading it, and drawing it into an
// image. The tests go through load(), which leaves the world two ticks into the scene, and then
// read the live objects through world, at() and the statics of FactoryManager. Because
// isGameStarted is static and outlives a single world, both hooks put it back to false, so that no
// test here starts with a value left by another.
class LayoutSceneTest : public FloorFixture {
protected:
    void SetUp() override {
        FloorFixture::SetUp();
        FactoryManager::isGameStarted = false;
    }
    void TearDown() override {
        FloorFixture::TearDown();
        FactoryManager::isGameStarted = false;
    }

    // A fresh factory's scene after its first frames.
    void load(const std::string& scene) {
        startFloor();
        registerFactoryScenes(*world);
        world->scenes().loadScene(scene);
        world->tick();
        world->tick();
    }

    // Finds a placed building whose position lies within 1 unit of (x, 0, z). Tile centres are 10
    // units apart, so a neighbouring tile can't match by mistake. Null means that no building with
    // isPlaced set is there, which the tests use as their sign of an empty tile.
    BeltHandler* at(float x, float z) {
        for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
            if (b->isPlaced && glm::distance(b->transform().position(), glm::vec3(x, 0, z)) < 1.0f) return b;
        return nullptr;
    }
};

TEST_F(LayoutSceneTest, BothFactoriesHaveTheirFloorZonesEntrancesExitAndCamera) {
    for (const char* scene : {"Factory2", "Factory3"}) {
        SCOPED_TRACE(scene);
        // Run by hand for each scene, on top of the calls gtest makes around the test body, so
        // that the second factory gets a world of its own. The FloorFixture hooks therefore run
        // more than once in a row here.
        SetUp();
        load(scene);
        FactoryFloorPlan plan = factoryPlan(scene);
        auto* fmScene = world->findObjectOfType<FactoryManager>();
        ASSERT_NE(fmScene, nullptr);
        // Tiles of the grid plus the three entrance tiles and the exit tile.
        int grid = plan.columns * plan.rows;
        EXPECT_EQ(countTagged("Floor"), grid + 4);
        EXPECT_EQ(static_cast<int>(fmScene->cellSnappers.size()), grid + 4);
        std::set<std::pair<int, int>> positions;
        for (auto* tile : world->findObjectsWithTag("Floor")) {
            glm::vec3 p = tile->transform().position();
            // Tile centres lie on odd multiples of 5: x = -35 gives 35 + 5 = 40 and remainder 0,
            // while x = -30 would give 35 and remainder 5.
            EXPECT_FLOAT_EQ(std::fmod(std::abs(p.x) + 5.0f, 10.0f), 0.0f);
            EXPECT_FLOAT_EQ(std::fmod(std::abs(p.z) + 5.0f, 10.0f), 0.0f);
            EXPECT_NE(tile->getComponent<engine::BoxCollider>(), nullptr);
            // The insert reports false for a pair already in the set, which is how overlapping
            // tiles show up. The cast to int loses nothing, as the centres are whole numbers.
            EXPECT_TRUE(positions.insert({static_cast<int>(p.x), static_cast<int>(p.z)}).second)
                << "two tiles at " << p.x << ", " << p.z;
        }
        // Three locked zones of 40, 32 and 32 tiles on the eight columns at the right, none on the
        // default line's column or under the first entrance.
        std::set<int> zones;
        for (auto* z : world->findObjectsOfType<ZoneRemover>())
            zones.insert(z->zoneID);
        EXPECT_EQ(zones, (std::set<int>{1, 2, 3}));
        std::map<int, int> lockedTiles;
        for (auto* f : world->findObjectsOfType<ChangeFloor>()) {
            ++lockedTiles[f->zoneID];
            glm::vec3 p = f->transform().position();
            // With centres 10 apart, the first column that may hold a locked tile is the one at x
            // = 15. The row is printed on failure.
            EXPECT_GT(p.x, 5.0f) << p.z;
        }
        EXPECT_EQ(lockedTiles, (std::map<int, int>{{1, 40}, {2, 32}, {3, 32}}));
        // Entrances: metal bricks above the first column facing down, threads and plastic beside the
        // right edge facing left; only the first is open on a fresh factory.
        std::vector<int> types;
        for (auto* s : world->findObjectsOfType<Spawner>())
            types.push_back(static_cast<int>(s->itemType));
        // Compared as a vector, so this fixes the number of spawners and the order in which they
        // are found, not just the set of item types.
        EXPECT_EQ(types, (std::vector<int>{0, 1, 2}));
        int entrances = 0, exits = 0;
        for (auto* b : world->findObjectsOfType<BeltHandler>()) {
            // An entranceID of -1 marks a belt that is no entrance.
            if (b->entranceID != -1) {
                ++entrances;
                EXPECT_TRUE(b->gateController);
                EXPECT_TRUE(b->cellSnapper);
                EXPECT_EQ(b->entranceIsLocked, b->entranceID != 1);
                EXPECT_TRUE(b->startingBelt);
                // This local hides the fixture's at() for the rest of the block.
                const glm::vec3 at = b->transform().position();
                // Entrances 2 and 3 stand one tile beyond the last column, whose centre is at -35
                // + 10 * (columns - 1). With 10 columns, for example, the last one is at 55 and
                // these entrances at 65.
                const glm::vec3 expected = b->entranceID == 1
                                               ? glm::vec3(-35.0f, 0.0f, 155.0f)
                                               : glm::vec3(-35.0f + 10.0f * static_cast<float>(plan.columns),
                                                           0.0f, b->entranceID == 2 ? 115.0f : 85.0f);
                EXPECT_LT(glm::distance(at, expected), 0.01f) << b->entranceID;
            }
            if (b->isExit) {
                ++exits;
                EXPECT_TRUE(b->gateController);
                // Fed by the default line's turn platform.
                ASSERT_FALSE(b->adjacentOutput.empty());
                // The assertion above leaves the test when the list is empty, so index 0 exists
                // here.
                EXPECT_EQ(b->adjacentOutput[0]->beltType, BT::Rotator);
            }
        }
        EXPECT_EQ(entrances, 3);
        EXPECT_EQ(exits, 1);
        // One gate for each of the three entrances and one for the exit.
        EXPECT_EQ(world->findObjectsOfType<GateController>().size(), 4u);
        EXPECT_TRUE(fmScene->parking1 && fmScene->parking2 && fmScene->parking3);
        EXPECT_TRUE(fmScene->parking3->activeSelf());
        EXPECT_FALSE(fmScene->parking1->activeSelf());
        EXPECT_TRUE(fmScene->touchCamera);
        TearDown();
    }
}

TEST_F(LayoutSceneTest, TheDefaultLayoutIsALineThatSellsOnceItsGapIsFilled) {
    load("Factory2");
    BeltHandler* entrance = nullptr;
    for (auto* b : world->findObjectsOfType<BeltHandler>())
        if (b->entranceID == 1) entrance = b;
    ASSERT_NE(entrance, nullptr);
    // From the entrance down the column to z 55, where the free tile z 45 stops it.
    BeltHandler* b = entrance;
    std::vector<int> zs;
    // Follows the line in the direction the items travel: adjacentInput leads from a belt to the
    // next one downstream, as adjacentOutput leads from the exit back to the belt that feeds it.
    // The entrance's own z of 155 isn't recorded. The guard ends the walk after 50 steps should
    // the belts ever form a ring.
    for (int guard = 0; b && !b->adjacentInput.empty() && guard < 50; ++guard) {
        b = b->adjacentInput[0].get();
        zs.push_back(static_cast<int>(std::lround(b->transform().position().z)));
    }
    EXPECT_EQ(zs, (std::vector<int>{145, 135, 125, 115, 105, 95, 85, 75, 65, 55}));
    // The tutorial's markers for the first body press and welding station stand on free tiles.
    auto* tutorial = world->findObjectOfType<TutorialGameplayController>(true);
    ASSERT_NE(tutorial, nullptr);
    // Nine steps are the least that make index 8 valid in the loop below.
    ASSERT_GE(tutorial->steps.size(), 9u);
    for (int step : {3, 8}) {
        glm::vec3 p = tutorial->steps[static_cast<std::size_t>(step)]->transform().position();
        EXPECT_EQ(at(p.x, p.z), nullptr) << step;
        bool freeTile = false;
        // A tile counts as free when it lies under the marker, is rendered and carries no
        // ChangeFloor, the component of the locked zones. The check on at() before this covers
        // buildings only, and would also pass where there is no tile.
        for (CellSnapper* c : world->findObjectsOfType<CellSnapper>())
            freeTile |= glm::distance(c->transform().position(), p) < 1.0f && c->isRendered &&
                        !c->gameObject().getComponent<ChangeFloor>();
        EXPECT_TRUE(freeTile) << step;
    }
    EXPECT_EQ(at(-35, 45), nullptr);
    // A belt in the gap completes the line: bricks reach the exit and sell.
    std::int64_t money = player->money;
    // The balance was read before this build, so any price paid for the belt has to be earned back
    // before the check on money passes.
    build("Conveyor", {-35, 0, 45}, 180);
    run(60.0);
    EXPECT_GT(player->money, money);
    EXPECT_FALSE(FactoryManager::beltItems.empty());
}

TEST_F(LayoutSceneTest, TheFloorIsRestoredOnASecondStart) {
    load("Factory2");
    // The UID is set by hand before saving, so the reload has to bring back a known value instead
    // of handing out a new one.
    build("Conveyor", {-35, 0, 45}, 180).UID = 77;
    FactoryManager::SaveGame();
    // Copied now because the second SaveGame below writes the same variable again.
    std::string first = G::O->Metrics->GetVariable("factory_save_data").text.value_or("");
    // Collects the state anew on each call, so the same lambda serves before and after the reload.
    auto dump = [&] { return engine::collectState()["factory"]["buildings"]; };
    auto before = dump();
    // Loads the scene again without calling load(), whose startFloor() would set the floor up
    // anew; the saved layout has to be what fills it.
    world->scenes().loadScene("Factory2");
    world->tick();
    world->tick();
    EXPECT_EQ(dump(), before);
    FactoryManager::SaveGame();
    EXPECT_EQ(G::O->Metrics->GetVariable("factory_save_data").text.value_or(""), first);
}

// The default factory, drawn headless: the floor, the line and its items show.
TEST_F(LayoutSceneTest, TheDefaultFactoryDrawsOffscreen) {
    load("Factory2");
    run(30.0);
    EXPECT_FALSE(FactoryManager::beltItems.empty());
    // The entrance, the ten belts below it and the exit already make 12.
    EXPECT_GE(world->findObjectsOfType<BeltHandler>().size(), 12u);

    auto renderer = engine::Renderer::createOffscreen(540, 960);
    if (!renderer) GTEST_SKIP() << "no software renderer";
    renderer->setDataRoot(fs::path(CF_SOURCE_DIR) / "data");
    auto* cam = world->findObjectOfType<engine::TouchCameraController>();
    ASSERT_NE(cam, nullptr);
    engine::TopDownCamera view;
    view.centre = cam->centre();
    view.viewHeight = cam->viewHeight();
    // Has to match the size given to createOffscreen, or the view would be laid out for another
    // image.
    view.screenSize = {540, 960};
    // Clears to pure black, so pixels that nothing was drawn on can be counted below.
    renderer->beginFrame(engine::Rgba{0, 0, 0, 255});
    engine::drawWorld(*renderer, view, *world);
    renderer->endFrame();
    engine::Image img = renderer->readPixels();
    ASSERT_EQ(img.width, 540);
    // No check reads this picture; it is there to be looked at.
    renderer->savePng(fs::path(CF_DATA_OUT).parent_path() / "factory2_default.png");

    // Allows each channel to be off by up to 7 and ignores alpha. For the floor's red of 0xc7,
    // which is 199, values from 192 to 206 pass.
    auto near = [](engine::Rgba a, engine::Rgba b) {
        return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
    };
    int floorPixels = 0, beltPixels = 0, black = 0;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) {
            engine::Rgba p = img.at(x, y);
            // Packs the three channels into one number, so the set counts distinct colours.
            colours.insert((p.r << 16) | (p.g << 8) | p.b);
            floorPixels += near(p, {0xc7, 0xcc, 0xd1, 255}) ? 1 : 0;
            beltPixels += near(p, {0x2f, 0x33, 0x37, 255}) ? 1 : 0;
            black += (p.r + p.g + p.b) == 0 ? 1 : 0;
        }
    // Matches the step of 2 in both loops: a 540 x 960 image gives 270 * 480 = 129600 samples. The
    // floor then needs more than 12960 of them, and black must stay under 64800.
    int total = (img.width / 2) * (img.height / 2);
    EXPECT_GT(floorPixels, total / 10);
    EXPECT_GT(beltPixels, 200);
    EXPECT_GT(colours.size(), 20u);
    EXPECT_LT(black, total / 2);
}

} // namespace
} // namespace floor_test
