// A line of every station kind on the first factory with its zones open, bought through the build
// menu's calls from a fresh data folder: it makes cars of every body kind, with seats and a console,
// which are sold at the exit.
#include "tests/game/scenes/car_watch.hpp"
#include "tests/game/scenes/every_station_line.hpp"
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/settings.hpp"

#include <map>
#include <set>

namespace {

using namespace cftest;

class EveryStationLineTest : public GameStartFixture {
protected:
    // Kept after the run (cleared at the next), so the built line can be opened in the program with
    // --data-dir.
    EveryStationLineTest()
        : GameStartFixture(fs::path(CF_DATA_OUT).parent_path() / "every_station_line_data", true) {}
};

TEST_F(EveryStationLineTest, CarsOfEveryBodyKindGetSeatsAndAConsoleAndAreSold) {
    ASSERT_TRUE(startGame());
    world.reset();
    grantMoney(10'000'000);
    openZones();
    openGates({1, 2, 3});

    ASSERT_TRUE(startGame());
    clearDefaultLine();
    for (const Piece& p : everyStationLine())
        ASSERT_NE(build(p), nullptr);
    for (int id = 1; id <= 15; ++id) {
        WorkshopHandler* w = stationOf(id);
        ASSERT_NE(w, nullptr) << "station " << id;
        ASSERT_NE(player().GetBuilding(w->UID), nullptr) << "station " << id;
    }

    // The press makes three bodies of each kind in turn; the line runs until a car of every kind is
    // sold.
    constexpr int kBodyKinds = 4;
    engine::LogCapture log;
    // Every finished car is sold at the exit, where its label shows: the car park has tests of its own.
    G::O->Settings->salePercent = 100;
    CarWatch cars(*world);
    int body = 1;
    int pressedBefore = 0;
    auto soldKinds = [&] {
        std::set<int> kinds;
        for (const auto& [name, car] : cars.finished)
            kinds.insert(car.body);
        return kinds.size();
    };
    for (int second = 0; second < 30 * 60 && soldKinds() < kBodyKinds; ++second) {
        cars.run(1.0);
        if (body < kBodyKinds && producedOf(1) - pressedBefore >= 3) {
            pressedBefore = producedOf(1);
            pressBody(++body);
        }
    }
    ASSERT_EQ(soldKinds(), static_cast<std::size_t>(kBodyKinds)) << "cars of every body kind in 30 minutes";
    DataManager& design = *G::O->Dictionary;
    auto saleOf = [&](int kind) {
        return static_cast<std::int64_t>(player().updateProfit(expectedCarPrice(design, kind, true)));
    };
    auto labelled = [&] {
        long n = 0;
        for (int kind = 1; kind <= kBodyKinds; ++kind)
            n += cars.labelsOf(saleOf(kind));
        return n;
    };
    // The last cars' way to the exit.
    for (int second = 0; second < 120 && labelled() < static_cast<long>(cars.finished.size()); ++second)
        cars.run(1.0);
    std::map<int, int> carsOf;
    for (const auto& [name, car] : cars.finished) {
        ++carsOf[car.body];
        EXPECT_EQ(car.price, expectedCarPrice(design, car.body, true)) << name << " body " << car.body;
    }
    // The exit sold the cars of each kind at their price, raised by the manager's share.
    for (const auto& [kind, count] : carsOf) {
        EXPECT_EQ(cars.labelsOf(saleOf(kind)), count) << "body " << kind;
    }
    // Every station counted its runs: one seat installation and one console per car, two seats.
    for (int id = 1; id <= 15; ++id)
        EXPECT_GT(producedOf(id), 0) << "station " << id;
    const int made = static_cast<int>(cars.finished.size());
    EXPECT_GE(producedOf(12), made);
    EXPECT_GE(producedOf(14), made);
    EXPECT_GE(producedOf(15), made);
    EXPECT_GE(producedOf(11), 2 * made);
    EXPECT_EQ(producedOf(13), made);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

} // namespace
