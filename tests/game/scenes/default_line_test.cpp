// The default line of a new factory as a new player meets it, through the game's real start-up: the
// raw items its gate lets in, and the first body press bought from the build menu and confirmed on the
// marked free tile without turning it.
#include "tests/game/scenes/car_watch.hpp"
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/factory/spawner.hpp"
#include "game/gui/construction_window.hpp"

#include <algorithm>
#include <vector>

namespace {

using namespace cftest;
using BT = BeltHandler;

class DefaultLineTest : public GameStartFixture {
protected:
    DefaultLineTest() : GameStartFixture(tempDataDir("carfactory-default-line")) {}

    DataManager& design() { return *G::O->Dictionary; }

    Spawner* metalSpawner() {
        for (Spawner* s : world->findObjectsOfType<Spawner>())
            if (BeltHandler* b = s->beltHandler.get(); b && b->entranceID == 1) return s;
        return nullptr;
    }

    // The game times at which the spawner drops its next `count` items.
    std::vector<double> dropTimes(Spawner& spawner, int count, double limit) {
        std::vector<double> times;
        engine::GameObject* last = spawner.lastItem.get();
        const double end = world->time().time + limit;
        while (static_cast<int>(times.size()) < count && world->time().time < end) {
            world->tick();
            engine::GameObject* now = spawner.lastItem.get();
            if (now && now != last) times.push_back(world->time().time);
            last = now;
        }
        return times;
    }

    // What the exit pays for a body of the press's first product.
    std::int64_t bodySale() {
        int price = 1;
        for (auto& r : design().GetTableData<DictTypes::Car_Parts>())
            if (r->Car == 1 && r->Stage == 1) price = r->Price;
        return player().updateProfit(price);
    }
};

TEST_F(DefaultLineTest, RawItemsComeEveryDelayAndAHalfOnAClearLineAtEveryGateLevel) {
    ASSERT_TRUE(startGame());
    int highest = 0;
    for (auto& r : design().GetTableData<DictTypes::Cabin_upgrade_price>())
        highest = std::max(highest, r->id);
    ASSERT_GT(highest, 20);

    for (int level : {1, 20, highest}) {
        SCOPED_TRACE(level);
        world.reset();
        openGates({1}, level);
        ASSERT_TRUE(startGame());
        // A belt on the free tile closes the line to the exit, so nothing backs up to the gate.
        if (!buildingAt(0, 2)) {
            ASSERT_NE(build({-1, BT::Simple, 0, 2, kDown}, 15), nullptr);
        }
        Spawner* spawner = metalSpawner();
        ASSERT_NE(spawner, nullptr);
        auto row = design().GetRowData<DictTypes::Cabin_upgrade_price>(level);
        ASSERT_NE(row, nullptr);
        const double interval = row->speed / 1000.0 + 0.5;

        engine::LogCapture log;
        const std::vector<double> times = dropTimes(*spawner, 8, 20.0 * interval);
        ASSERT_EQ(times.size(), 8u);
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - times[i - 1], interval, 1.0 / 60.0 + 1e-6) << "item " << i;
        EXPECT_TRUE(log.contains("SpawnItem: ")) << "the log gives each drop's time";
    }
}

TEST_F(DefaultLineTest, ABodyPressConfirmedUnturnedOnTheMarkedTileSellsBodiesAndDoesSoAfterARestart) {
    ASSERT_TRUE(startGame());
    FactoryManager& fm = floor();
    auto* tutorial = world->findObjectOfType<TutorialGameplayController>(true);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_GT(tutorial->steps.size(), 3u);
    CellSnapper* marked = fm.TileAt(tutorial->steps[3]->transform().position());
    ASSERT_NE(marked, nullptr);
    ASSERT_TRUE(FactoryManager::IsTileFree(*marked));

    // The HUD's build button, the menu's body press entry, a tap on the marked tile, confirm.
    fm.OnShowBuildButtons();
    run(1.0);
    ConstructionItem* entry = nullptr;
    for (ConstructionItem* c : world->findObjectsOfType<ConstructionItem>())
        if (c->dict_workshop_id == 1) entry = c;
    ASSERT_NE(entry, nullptr);
    entry->StartBuilding();
    run(1.5);
    engine::GameObject* ghost = fm.currentBelt.get();
    ASSERT_NE(ghost, nullptr);
    EXPECT_FLOAT_EQ(ghost->transform().eulerAngles().y, kDown) << "a new ghost faces down the floor";
    fm.PutGhostOn(*marked);
    fm.UpdateCurrentBeltPlacementHighlight();
    fm.OnBuild();
    run(0.3);
    WorkshopHandler* press = stationOf(1);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->cellSnapper.get(), marked);
    EXPECT_FALSE(press->adjacentInput.empty()) << "the press passes bodies on down the line";
    EXPECT_FALSE(press->adjacentOutput.empty()) << "the belt above feeds the press";

    const std::int64_t sale = bodySale();
    CarWatch watch(*world);
    watch.run(90.0);
    EXPECT_GE(watch.labelsOf(sale), 5) << "bodies sold at the exit in a minute and a half";
    EXPECT_GT(producedOf(1), 0);

    // The next start finds the press as it was placed, facing down, and the line selling again.
    world.reset();
    ASSERT_TRUE(startGame());
    press = stationOf(1);
    ASSERT_NE(press, nullptr);
    EXPECT_NEAR(press->transform().eulerAngles().y, kDown, 0.01f);
    CarWatch again(*world);
    again.run(90.0);
    EXPECT_GE(again.labelsOf(bodySale()), 5) << "bodies sold after the restart";
}

} // namespace
