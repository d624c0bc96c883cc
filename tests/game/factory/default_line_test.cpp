// The default line of a new factory as a new player meets it, through the game's real start-up: the
// raw items its gate lets in.
#include "tests/game/factory/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/factory/spawner.hpp"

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

} // namespace
